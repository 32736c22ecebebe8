#pragma once
// The bare pages' channel: qwebchannel.js and the page's own script after it,
// run at document creation in the page's main world.
#include <QFile>
#include <QString>
#include <QWebEngineScript>

inline QWebEngineScript channelScript(const QString& afterChannel)
{
    QFile channelJs(":/qtwebchannel/qwebchannel.js");
    channelJs.open(QIODevice::ReadOnly);
    QWebEngineScript script;
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setSourceCode(QString::fromUtf8(channelJs.readAll()) + afterChannel);
    return script;
}

// The baseline of the page request figures: a page that connects its bare
// QWebChannel at document creation and finds the object registered as "echo"
// under window.echo.
inline QWebEngineScript echoChannelScript()
{
    return channelScript("\nnew QWebChannel(qt.webChannelTransport, function (c) { window.echo = c.objects.echo; });");
}
