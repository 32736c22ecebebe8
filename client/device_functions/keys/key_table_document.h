#pragma once
// The key-code table that the latest applier run parsed, with its keys indexed
// by Task. A run looks up a handful of codes in a table of some two hundred
// rows, so each look-up goes through the index instead of walking the rows.
// load() is the only way the document changes, and it rebuilds the index every
// time; should the index ever be missing, the look-ups walk the document.
// Loading the text the document already holds keeps it as it is: every run of
// a device family asks for the same table.
#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

#include <string_view>
#include <unordered_map>

class key_table_document {
public:
    // Parses text (UTF-8, default options), replacing the earlier content;
    // false, and an empty document, when it does not parse.
    bool load(const QByteArray& text);
    // The attribute of the first key element in document order whose Task
    // equals task exactly, compared as a value; empty when there is no such
    // key or it lacks the attribute.
    QString keyAttribute(const QString& task, const char* attribute) const;

private:
    pugi::xml_node firstKeyWithTask(std::string_view task) const;
    void rebuildIndex();

    pugi::xml_document table;
    // Task -> first key with it; the views point into table's own strings.
    std::unordered_map<std::string_view, pugi::xml_node> firstKeyByTask;
    bool indexValid = false;
    QByteArray loadedText;  // what table was parsed from (shares the caller's data)
    bool loadedOk = false;
};
