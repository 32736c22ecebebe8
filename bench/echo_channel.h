#pragma once
// The baseline of the page request figures: a page that connects its bare
// QWebChannel at document creation and finds the object registered as "echo"
// under window.echo.
#include <QFile>
#include <QString>
#include <QWebEngineScript>

inline QWebEngineScript echoChannelScript()
{
    QFile channelJs(":/qtwebchannel/qwebchannel.js");
    channelJs.open(QIODevice::ReadOnly);
    QWebEngineScript connect;
    connect.setInjectionPoint(QWebEngineScript::DocumentCreation);
    connect.setWorldId(QWebEngineScript::MainWorld);
    connect.setSourceCode(QString::fromUtf8(channelJs.readAll()) +
                          "\nnew QWebChannel(qt.webChannelTransport, function (c) { window.echo = c.objects.echo; });");
    return connect;
}
