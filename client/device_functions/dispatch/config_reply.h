#pragma once
// The forms in which the appliers answer the page with a configuration
// document ("OnNotifySaveXml"). The page tells an answer from a request by the
// missing action attributes, so each answer removes the action texts its
// applier names; everything else stays as the request had it.
#include <QString>
#include <QStringList>

#include <pugixml.hpp>

// Removes every occurrence of action="<word>" for each word, in the order
// given, letter case observed. Only the attribute text goes: the blank in
// front of it stays.
QString removeActionTexts(QString text, const QStringList& actionWords);

// The read-back answer: the document saved with one tab per level, each
// element on its own line, without the XML declaration (the line break behind
// it stays, so the text begins with one), and with the named action texts
// removed.
QString readBackReply(const pugi::xml_document& document, const QStringList& actionWords);

// Sends a configuration text to the page as "OnNotifySaveXml"; lost when no
// browser client is there to carry it.
void sendSaveXml(const QString& text);
