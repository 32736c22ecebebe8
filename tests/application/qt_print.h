#pragma once
// Readable gtest output for the Qt values the shell's tests compare.
#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* os) { *os << '[' << list.join("|").toStdString() << ']'; }
inline void PrintTo(const QByteArray& bytes, std::ostream* os) { *os << bytes.toHex().toStdString(); }
inline void PrintTo(const QSize& size, std::ostream* os) { *os << size.width() << 'x' << size.height(); }
