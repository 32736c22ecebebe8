// mkiconfont: writes the front-end's icon font, a WOFF 1.0 file holding one
// TrueType font drawn here from polygons.
//   mkiconfont OUT
// The portal's pages load every web font from one URL (the icon font): this
// is the font the package answers it with. Glyphs sit in the private use
// area; the tables are the ones a browser's font sanitiser requires, stored
// uncompressed.
#include <QByteArray>
#include <QFile>
#include <QPointF>
#include <QVector>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kUnitsPerEm = 1024;
constexpr int kAscender = 896;
constexpr int kDescender = -128;

using Contour = QVector<QPoint>;

struct Glyph {
    quint16 codePoint = 0;  // 0: mapped to no character
    quint16 advance = kUnitsPerEm;
    QVector<Contour> contours;
};

// ---- big-endian writing

class Writer {
public:
    void u8(quint8 v) { bytes_.append(char(v)); }
    void u16(quint16 v) { u8(quint8(v >> 8)), u8(quint8(v)); }
    void i16(qint16 v) { u16(quint16(v)); }
    void u32(quint32 v) { u16(quint16(v >> 16)), u16(quint16(v)); }
    void tag(const char* t) { bytes_.append(t, 4); }
    void raw(const QByteArray& b) { bytes_.append(b); }
    void pad4()
    {
        while (bytes_.size() % 4)
            u8(0);
    }
    int size() const { return bytes_.size(); }
    QByteArray& bytes() { return bytes_; }

private:
    QByteArray bytes_;
};

quint32 checksum(const QByteArray& table)
{
    QByteArray padded = table;
    while (padded.size() % 4)
        padded.append('\0');
    quint32 sum = 0;
    for (int i = 0; i < padded.size(); i += 4)
        sum += qFromBigEndian<quint32>(padded.constData() + i);
    return sum;
}

// ---- glyphs

// TrueType fills by the non-zero rule with outer contours clockwise.
Contour clockwise(Contour c)
{
    qint64 area2 = 0;
    for (int i = 0; i < c.size(); ++i) {
        const QPoint& a = c[i];
        const QPoint& b = c[(i + 1) % c.size()];
        area2 += qint64(a.x()) * b.y() - qint64(b.x()) * a.y();
    }
    if (area2 > 0)
        std::reverse(c.begin(), c.end());
    return c;
}

QPoint polar(double cx, double cy, double r, double degrees)
{
    const double a = degrees * M_PI / 180.0;
    return QPoint(int(std::lround(cx + r * std::cos(a))), int(std::lround(cy + r * std::sin(a))));
}

// A circular arrow: a ring open at the upper right, with an arrow head at
// one end of the opening.
Glyph refreshGlyph()
{
    const double cx = 512, cy = 384, outer = 352, inner = 256;
    const double from = 60, to = 340;  // the ring runs counter-clockwise from..to
    Contour ring;
    for (double a = from; a <= to + 0.01; a += 10)
        ring << polar(cx, cy, outer, a);
    for (double a = to; a >= from - 0.01; a -= 10)
        ring << polar(cx, cy, inner, a);
    const Contour head{polar(cx, cy, outer + 64, from), polar(cx, cy, (outer + inner) / 2, from - 40),
                       polar(cx, cy, inner - 64, from)};
    Glyph g;
    g.codePoint = 0xE600;
    g.contours = {clockwise(ring), clockwise(head)};
    return g;
}

struct Bounds {
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

Bounds boundsOf(const Glyph& g)
{
    Bounds b{INT16_MAX, INT16_MAX, INT16_MIN, INT16_MIN};
    for (const Contour& c : g.contours)
        for (const QPoint& p : c) {
            b.xMin = std::min(b.xMin, p.x());
            b.yMin = std::min(b.yMin, p.y());
            b.xMax = std::max(b.xMax, p.x());
            b.yMax = std::max(b.yMax, p.y());
        }
    return g.contours.isEmpty() ? Bounds{} : b;
}

// A simple glyph of on-curve points only, coordinates as 16-bit deltas.
QByteArray glyphData(const Glyph& g)
{
    if (g.contours.isEmpty())
        return QByteArray();
    Writer w;
    const Bounds b = boundsOf(g);
    w.i16(qint16(g.contours.size()));
    w.i16(qint16(b.xMin)), w.i16(qint16(b.yMin)), w.i16(qint16(b.xMax)), w.i16(qint16(b.yMax));
    int end = -1;
    for (const Contour& c : g.contours)
        w.u16(quint16(end += c.size()));
    w.u16(0);  // no instructions
    for (int i = 0; i <= end; ++i)
        w.u8(0x01);  // on curve, long x and y
    QPoint last(0, 0);
    QVector<QPoint> all;
    for (const Contour& c : g.contours)
        all += c;
    for (const QPoint& p : all)
        w.i16(qint16(p.x() - last.x())), last.setX(p.x());
    last = QPoint(0, 0);
    for (const QPoint& p : all)
        w.i16(qint16(p.y() - last.y())), last.setY(p.y());
    while (w.size() % 4)
        w.u8(0);
    return w.bytes();
}

// ---- tables

struct Table {
    const char* tag;
    QByteArray data;
};

QByteArray nameTable()
{
    const struct {
        quint16 id;
        const char* text;
    } names[] = {{1, "Ravelin Icons"}, {2, "Regular"}, {3, "Ravelin Icons Regular"}, {4, "Ravelin Icons"},
                 {5, "Version 1.0"},   {6, "RavelinIcons-Regular"}};
    const int count = int(sizeof names / sizeof names[0]);
    Writer w, strings;
    w.u16(0), w.u16(quint16(count)), w.u16(quint16(6 + 12 * count));
    for (const auto& n : names) {
        const QString text = QString::fromLatin1(n.text);
        w.u16(3), w.u16(1), w.u16(0x0409), w.u16(n.id), w.u16(quint16(text.size() * 2)),
            w.u16(quint16(strings.size()));
        for (QChar ch : text)
            strings.u16(ch.unicode());
    }
    w.raw(strings.bytes());
    return w.bytes();
}

QByteArray cmapTable(const QVector<Glyph>& glyphs)
{
    struct Segment {
        quint16 start, end, glyph;
    };
    QVector<Segment> segments;
    for (int i = 0; i < glyphs.size(); ++i)
        if (glyphs[i].codePoint)
            segments.push_back({glyphs[i].codePoint, glyphs[i].codePoint, quint16(i)});
    std::sort(segments.begin(), segments.end(), [](const Segment& a, const Segment& b) { return a.start < b.start; });
    segments.push_back({0xFFFF, 0xFFFF, 0});  // the closing segment maps to .notdef

    const quint16 segCount = quint16(segments.size());
    quint16 searchRange = 2, entrySelector = 0;
    while (searchRange * 2 <= segCount * 2)
        searchRange *= 2, ++entrySelector;
    Writer sub;
    sub.u16(4), sub.u16(quint16(16 + 8 * segCount)), sub.u16(0);
    sub.u16(quint16(segCount * 2)), sub.u16(searchRange), sub.u16(entrySelector),
        sub.u16(quint16(segCount * 2 - searchRange));
    for (const Segment& s : segments)
        sub.u16(s.end);
    sub.u16(0);
    for (const Segment& s : segments)
        sub.u16(s.start);
    for (const Segment& s : segments)
        sub.u16(s.start == 0xFFFF ? 1 : quint16(s.glyph - s.start));
    for (int i = 0; i < segCount; ++i)
        sub.u16(0);

    Writer w;
    w.u16(0), w.u16(1);
    w.u16(3), w.u16(1), w.u32(12);
    w.raw(sub.bytes());
    return w.bytes();
}

QVector<Table> fontTables(const QVector<Glyph>& glyphs)
{
    Bounds font{INT16_MAX, INT16_MAX, INT16_MIN, INT16_MIN};
    int maxPoints = 0, maxContours = 0, advanceMax = 0;
    QByteArray glyf;
    QVector<int> offsets{0};
    for (const Glyph& g : glyphs) {
        glyf += glyphData(g);
        offsets << glyf.size();
        const Bounds b = boundsOf(g);
        if (!g.contours.isEmpty()) {
            font = {std::min(font.xMin, b.xMin), std::min(font.yMin, b.yMin), std::max(font.xMax, b.xMax),
                    std::max(font.yMax, b.yMax)};
        }
        int points = 0;
        for (const Contour& c : g.contours)
            points += c.size();
        maxPoints = std::max(maxPoints, points);
        maxContours = std::max(maxContours, int(g.contours.size()));
        advanceMax = std::max(advanceMax, int(g.advance));
    }
    const quint16 numGlyphs = quint16(glyphs.size());

    Writer head;
    head.u32(0x00010000), head.u32(0x00010000), head.u32(0), head.u32(0x5F0F3CF5);
    head.u16(0x000B), head.u16(kUnitsPerEm);
    head.u32(0), head.u32(0), head.u32(0), head.u32(0);  // created, modified
    head.i16(qint16(font.xMin)), head.i16(qint16(font.yMin)), head.i16(qint16(font.xMax)), head.i16(qint16(font.yMax));
    head.u16(0), head.u16(8), head.i16(2), head.i16(0), head.i16(0);  // short offsets in loca

    Writer hhea;
    hhea.u32(0x00010000), hhea.i16(kAscender), hhea.i16(kDescender), hhea.i16(0), hhea.u16(quint16(advanceMax));
    hhea.i16(qint16(font.xMin)), hhea.i16(qint16(kUnitsPerEm - font.xMax)), hhea.i16(qint16(font.xMax));
    hhea.i16(1), hhea.i16(0), hhea.i16(0);
    for (int i = 0; i < 5; ++i)
        hhea.i16(0);
    hhea.u16(numGlyphs);

    Writer maxp;
    maxp.u32(0x00010000), maxp.u16(numGlyphs), maxp.u16(quint16(maxPoints)), maxp.u16(quint16(maxContours));
    maxp.u16(0), maxp.u16(0), maxp.u16(2);
    for (int i = 0; i < 8; ++i)
        maxp.u16(0);

    Writer os2;
    os2.u16(4), os2.i16(qint16(advanceMax)), os2.u16(400), os2.u16(5), os2.u16(0);
    for (qint16 v : {512, 512, 0, 128, 512, 512, 0, 384, 50, 260})  // sub- and superscript, strikeout
        os2.i16(v);
    os2.i16(0);
    for (int i = 0; i < 10; ++i)
        os2.u8(0);  // PANOSE
    os2.u32(0), os2.u32(1u << 28), os2.u32(0), os2.u32(0);  // private use area
    os2.tag("NONE");
    os2.u16(0x0040), os2.u16(0xE600), os2.u16(0xE600);
    os2.i16(kAscender), os2.i16(kDescender), os2.i16(0), os2.u16(kAscender), os2.u16(quint16(-kDescender));
    os2.u32(1), os2.u32(0);
    os2.i16(0), os2.i16(0), os2.u16(0), os2.u16(0x20), os2.u16(0);

    Writer hmtx;
    for (const Glyph& g : glyphs)
        hmtx.u16(g.advance), hmtx.i16(qint16(boundsOf(g).xMin));

    Writer loca;
    for (int offset : offsets)
        loca.u16(quint16(offset / 2));

    Writer post;
    post.u32(0x00030000), post.u32(0), post.i16(-100), post.i16(50);
    for (int i = 0; i < 5; ++i)
        post.u32(0);

    // In ascending order of their tags, as the directory lists them.
    return {{"OS/2", os2.bytes()}, {"cmap", cmapTable(glyphs)}, {"glyf", glyf},      {"head", head.bytes()},
            {"hhea", hhea.bytes()}, {"hmtx", hmtx.bytes()},      {"loca", loca.bytes()}, {"maxp", maxp.bytes()},
            {"name", nameTable()},  {"post", post.bytes()}};
}

// ---- containers

QByteArray sfnt(const QVector<Table>& tables)
{
    const quint16 n = quint16(tables.size());
    quint16 searchRange = 16, entrySelector = 0;
    while (searchRange * 2 <= n * 16)
        searchRange *= 2, ++entrySelector;
    Writer w;
    w.u32(0x00010000), w.u16(n), w.u16(searchRange), w.u16(entrySelector), w.u16(quint16(n * 16 - searchRange));
    int offset = 12 + 16 * n;
    for (const Table& t : tables) {
        w.tag(t.tag), w.u32(checksum(t.data)), w.u32(quint32(offset)), w.u32(quint32(t.data.size()));
        offset += (t.data.size() + 3) / 4 * 4;
    }
    for (const Table& t : tables)
        w.raw(t.data), w.pad4();
    return w.bytes();
}

QByteArray woff(QVector<Table> tables)
{
    // The head table carries the adjustment that makes the whole font sum to
    // the magic value; the head table's own checksum is taken without it.
    QVector<quint32> sums;
    for (const Table& t : tables)
        sums << checksum(t.data);
    auto head = std::find_if(tables.begin(), tables.end(), [](const Table& t) { return qstrcmp(t.tag, "head") == 0; });
    const quint32 adjustment = 0xB1B0AFBAu - checksum(sfnt(tables));
    qToBigEndian(adjustment, head->data.data() + 8);
    const int sfntSize = sfnt(tables).size();

    const quint16 n = quint16(tables.size());
    Writer data;
    QVector<int> offsets;
    const int start = 44 + 20 * n;
    for (const Table& t : tables) {
        offsets << start + data.size();
        data.raw(t.data), data.pad4();
    }
    Writer w;
    w.tag("wOFF"), w.u32(0x00010000), w.u32(quint32(start + data.size())), w.u16(n), w.u16(0);
    w.u32(quint32(sfntSize)), w.u16(1), w.u16(0);
    for (int i = 0; i < 5; ++i)
        w.u32(0);  // no metadata, no private data
    for (int i = 0; i < n; ++i) {
        const Table& t = tables[i];
        w.tag(t.tag), w.u32(quint32(offsets[i])), w.u32(quint32(t.data.size())), w.u32(quint32(t.data.size())),
            w.u32(sums[i]);
    }
    w.raw(data.bytes());
    return w.bytes();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkiconfont OUT\n");
        return 2;
    }
    Glyph notdef;
    notdef.advance = kUnitsPerEm / 2;
    const QByteArray font = woff(fontTables({notdef, refreshGlyph()}));
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(font) != font.size()) {
        std::fprintf(stderr, "mkiconfont: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
