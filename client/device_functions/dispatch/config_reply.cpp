#include "device_functions/dispatch/config_reply.h"

#include "common/page_events.h"
#include "device_functions/dispatch/xml_string_writer.h"

QString removeActionTexts(QString text, const QStringList& actionWords)
{
    for (const QString& word : actionWords)
        text.remove(QStringLiteral("action=\"%1\"").arg(word), Qt::CaseSensitive);
    return text;
}

QString readBackReply(const pugi::xml_document& document, const QStringList& actionWords)
{
    xml_string_writer writer;
    document.save(writer, "\t", pugi::format_indent, pugi::encoding_auto);
    QString text = QString::fromUtf8(writer.result.data(), static_cast<int>(writer.result.size()));
    text.remove(QStringLiteral("<?xml version=\"1.0\"?>"), Qt::CaseSensitive);
    return removeActionTexts(text, actionWords);
}

void sendSaveXml(const QString& text)
{
    if (PageEventSink* sink = clientHandler())
        sink->sendSaveXmlNotice(text);
}
