// Theme package layout, byte step, key rule and damaged packages.
#include "cefclient/theme_package.h"
#include "theme_package_writer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// Stores v at `at`, each byte scrambled the writer's way for mode 1 (+ key).
void putU32(QByteArray& b, int at, quint32 v, quint8 key = 0)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(quint8(v >> (8 * i)) + key);
}

TEST(ThemePackage, ReadsAGoldenPackage)
{
    // Header, one record "theme/a.css" (size 2 at offset 228) and its data,
    // with mode 1 and key 3: every stored byte is the plain byte + 3.
    QByteArray record(208, '\x03');
    const QByteArray name = QByteArray::fromHex("776b687068326431667676");  // "theme/a.css" + 3
    record.replace(50, name.size(), name);
    record.replace(200, 8, QByteArray::fromHex("05030303e7030303"));  // size 2, offset 228 (0xe4) + 3
    const QByteArray package = QByteArray::fromHex("444250414b00312e300000000100000001030000") + record +
                               QByteArray::fromHex("6b6c");  // "hi" + 3

    EXPECT_EQ(buildThemePackage({{"theme/a.css", "hi"}}, 1, 3).toHex(), package.toHex());

    QTemporaryDir dir;
    ThemePackage p;
    ASSERT_TRUE(p.load(writeFile(dir, "theme.pak", package)));
    EXPECT_TRUE(p.loaded());
    ASSERT_EQ(p.entries().size(), 1);
    EXPECT_EQ(p.entries()[0].name, "theme/a.css");
    EXPECT_EQ(p.entries()[0].offset, 228u);
    EXPECT_EQ(p.files().keys(), QStringList{"a.css"});
    EXPECT_EQ(p.file("a.css"), "hi");
    EXPECT_TRUE(p.file("missing").isEmpty());
    EXPECT_EQ(p.files().size(), 1) << "a lookup must not insert";
}

TEST(ThemePackage, ByteStepWrapsBothWays)
{
    struct Case {
        quint8 mode, key, stored, plain;
    } cases[] = {
        {1, 5, 3, 254},     // below 0: 256 + (3 - 5)
        {0, 250, 10, 4},    // past 255: (10 + 250) mod 256
        {1, 0, 200, 200},   // key 0 leaves bytes plain
        {0, 0, 200, 200},
        {2, 1, 0, 255},     // any mode other than 0 subtracts
        {0, 1, 255, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThemePackage::unscramble(c.stored, c.mode, c.key), c.plain)
            << "mode " << int(c.mode) << " key " << int(c.key) << " stored " << int(c.stored);
}

TEST(ThemePackage, RoundTripsEveryModeAndKey)
{
    QByteArray allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes.append(char(i));
    const QVector<ThemePackageSource> records = {
        {"theme/Halvard/client.html", "<html>ü</html>"},
        {"theme/Halvard/all.bin", allBytes},
        {"theme/empty.txt", ""},
    };
    const quint8 modes[][2] = {{0, 0}, {1, 0}, {0, 0x5A}, {1, 0xFF}, {7, 1}};
    QTemporaryDir dir;
    for (const auto& mk : modes) {
        ThemePackage p;
        ASSERT_TRUE(p.load(writeFile(dir, "theme.pak", buildThemePackage(records, mk[0], mk[1]))));
        EXPECT_EQ(p.file("Halvard/client.html"), records[0].data) << int(mk[0]) << "/" << int(mk[1]);
        EXPECT_EQ(p.file("Halvard/all.bin"), allBytes) << int(mk[0]) << "/" << int(mk[1]);
        EXPECT_TRUE(p.files().contains("empty.txt"));
        EXPECT_TRUE(p.file("empty.txt").isEmpty());
    }
}

TEST(ThemePackage, KeysDropTheBaseNameAndLaterRecordsWin)
{
    struct Case {
        const char *base, *name, *key;
    } cases[] = {
        {"theme", "theme/Halvard/client.html", "Halvard/client.html"},
        {"skin", "skin/a.css", "a.css"},
        {"theme", "x/theme/a.js", "a.js"},    // from the first occurrence on
        {"theme", "abcdefgh", "fgh"},         // no occurrence: the base name's length is cut
        {"theme", "theme", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThemePackage::entryKey(c.name, c.base), c.key) << c.name;

    QTemporaryDir dir;
    ThemePackage p;
    ASSERT_TRUE(p.load(writeFile(dir, "skin.pak",
                                 buildThemePackage({{"skin/a.css", "first"}, {"skin/b.css", "b"}, {"skin/a.css", "second"}},
                                                   1, 9))));
    EXPECT_EQ(p.file("a.css"), "second");
    EXPECT_EQ(p.files().size(), 2);
    EXPECT_EQ(p.entries().size(), 3);
}

TEST(ThemePackage, DamagedPackagesAreRefusedOrCutShort)
{
    const QByteArray good = buildThemePackage({{"theme/a.txt", "abcdef"}, {"theme/b.txt", "xyz"}}, 1, 0x21);
    const int dataA = 20 + 2 * 208;
    struct Case {
        const char* what;
        std::function<QByteArray(QByteArray)> damage;
        bool loads;
        int entries;
        const char* a;  // bytes of a.txt after the load
    } cases[] = {
        {"intact", [](QByteArray b) { return b; }, true, 2, "abcdef"},
        {"magic without its NUL", [](QByteArray b) { b[5] = 'X'; return b; }, false, 0, ""},
        {"other magic", [](QByteArray b) { b[4] = 'Q'; return b; }, false, 0, ""},
        {"other version", [](QByteArray b) { b[8] = '1'; return b; }, false, 0, ""},
        {"version without its NUL", [](QByteArray b) { b[9] = 'X'; return b; }, false, 0, ""},
        {"count 0", [](QByteArray b) { putU32(b, 12, 0); return b; }, false, 0, ""},
        {"count negative", [](QByteArray b) { putU32(b, 12, 0xFFFFFFFFu); return b; }, false, 0, ""},
        {"shorter than a header", [](QByteArray b) { return b.left(19); }, false, 0, ""},
        {"huge count", [](QByteArray b) { putU32(b, 12, 0x7FFFFFFF); return b; }, true, 2, "abcdef"},
        {"directory cut inside the second record", [](QByteArray b) { return b.left(20 + 208 + 100); }, true, 1, ""},
        {"data cut short", [=](QByteArray b) { return b.left(dataA + 4); }, true, 2, "abcd"},
        {"offset past the end",
         [](QByteArray b) {
             putU32(b, 20 + 204, 0x7FFFFFF0u, 0x21);
             return b;
         },
         true, 2, ""},
        {"size past the end",
         [](QByteArray b) {
             putU32(b, 20 + 200, 0xFFFFFFF0u, 0x21);
             return b;
         },
         true, 2, "abcdefxyz"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        ThemePackage p;
        EXPECT_EQ(p.load(writeFile(dir, "theme.pak", c.damage(good))), c.loads) << c.what;
        EXPECT_EQ(p.entries().size(), c.entries) << c.what;
        EXPECT_EQ(p.file("a.txt"), QByteArray(c.a)) << c.what;
        if (!c.loads) {
            EXPECT_TRUE(p.files().isEmpty()) << c.what;
        }
    }
    ThemePackage missing;
    EXPECT_FALSE(missing.load(dir.filePath("none.pak")));

    // Data may start anywhere, inside the header too: the header's bytes are
    // stored as they are, yet as data they take the step like the rest.
    QByteArray intoHeader = good;
    putU32(intoHeader, 20 + 200, 6, 0x21);
    putU32(intoHeader, 20 + 204, 16, 0x21);
    ThemePackage p;
    ASSERT_TRUE(p.load(writeFile(dir, "theme.pak", intoHeader)));
    EXPECT_EQ(p.file("a.txt").toHex(), "e000dfdf0000") << "mode 1, key 0x21, then the first record's reserved bytes";
}

}  // namespace
