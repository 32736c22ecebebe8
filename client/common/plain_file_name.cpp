#include "common/plain_file_name.h"

namespace {

bool isControl(QChar c) { return c.category() == QChar::Other_Control; }

}  // namespace

bool isPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || isControl(c))
            return false;
    }
    return true;
}

QString plainFileName(const QString& suggested, const QString& fallback)
{
    const int cut = std::max(suggested.lastIndexOf(QLatin1Char('/')), suggested.lastIndexOf(QLatin1Char('\\')));
    QString name = suggested.mid(cut + 1);
    for (QChar& c : name) {
        if (c == QLatin1Char(':') || isControl(c))
            c = QLatin1Char('_');
    }
    int start = 0;
    while (start < name.size() && (name.at(start) == QLatin1Char('.') || name.at(start).isSpace()))
        ++start;
    name = name.mid(start).trimmed();
    return isPlainFileName(name) ? name : fallback;
}
