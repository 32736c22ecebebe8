#pragma once
// The macro memory of the keyboard with USB id 0C45:8075, built from the
// page's macro list and written in one block transfer by
// device_data_handler::downloadMacros.
//
// The image: an offset table of 100 four-byte entries (each the 16-bit start
// of one macro's record, low byte first, then two 0 bytes), the records one
// after the other from byte 400 (an 8-byte header with the 16-bit event
// count, then four bytes an event), 0 bytes up to a multiple of 64 and a
// 64-byte trailer ending AA 55.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

struct macro_table {
    static constexpr int kMaxMacros = 100;
    static constexpr int kMaxEvents = 921;
    // The largest delay and offset the keyboard's number form holds.
    static constexpr int kMaxValue = 0xFFF;

    QByteArray image;      // empty when the list was refused
    QString refusal;       // why it was refused
    QStringList leftOut;   // one note per macro whose events gave no record

    // Builds the table from the text of the page's JSON array of
    // {"content": "<events>[:...]"} objects. code gives the key table's
    // code of a key name ("" when there is none). A list that is no array of
    // such objects, or that goes past a limit, is refused whole: nothing of
    // it can be written as the page meant it.
    static macro_table build(const QString& macroList, const std::function<QString(const QString&)>& code);
};
