#pragma once
// The bare view's (bare_view.h) stand-in for the program's native side in
// the memory figure: its page gets the answers and events that the program
// gave to the same requests, read from a table, so that it shows the same
// start page with the same content as the program does, without anything of
// the program behind it.
//
// The table is learnt in the benchmark's own run (startup_bench.cpp) and holds
// only reading requests (the device list, compiled-in files, the program's
// facts, read-backs of device settings): a request that could change a device
// or a file is never asked of the program for it, and the bare view leaves
// any request it does not know unanswered.
#include "echo_channel.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QVariantList>

struct ReplayEvent {
    QString name;
    QVariantList args;
};

// What the program did with one request: its answer (success, failure or
// none at all) and the page events it sent before it went quiet again.
struct ReplayAnswer {
    enum Kind { Success, Failure, None } kind = None;
    int code = 0;
    QByteArray text;  // UTF-8: the bare view keeps no more of it than the program does
    QVector<ReplayEvent> events;
};

using ReplayTable = QHash<QString, ReplayAnswer>;

inline QJsonObject replayAnswerToJson(const ReplayAnswer& answer)
{
    QJsonArray events;
    for (const ReplayEvent& e : answer.events)
        events.append(QJsonObject{{"name", e.name}, {"args", QJsonArray::fromVariantList(e.args)}});
    static const char* const kinds[] = {"success", "failure", "none"};
    return QJsonObject{{"answer", kinds[answer.kind]},
                       {"code", answer.code},
                       {"text", QString::fromUtf8(answer.text)},
                       {"events", events}};
}

inline ReplayAnswer replayAnswerFromJson(const QJsonObject& o)
{
    ReplayAnswer answer;
    const QString kind = o.value("answer").toString();
    answer.kind = kind == "success"   ? ReplayAnswer::Success
                  : kind == "failure" ? ReplayAnswer::Failure
                                      : ReplayAnswer::None;
    answer.code = o.value("code").toInt();
    answer.text = o.value("text").toString().toUtf8();
    for (const QJsonValue& e : o.value("events").toArray()) {
        const QJsonObject event = e.toObject();
        answer.events.append({event.value("name").toString(), event.value("args").toArray().toVariantList()});
    }
    return answer;
}

inline bool saveReplayTable(const ReplayTable& table, const QString& path)
{
    QJsonArray rows;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        QJsonObject row = replayAnswerToJson(it.value());
        row.insert("request", it.key());
        rows.append(row);
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(QJsonDocument(rows).toJson(QJsonDocument::Compact)) > 0;
}

inline ReplayTable loadReplayTable(const QString& path)
{
    ReplayTable table;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return table;
    for (const QJsonValue& row : QJsonDocument::fromJson(file.readAll()).array())
        table.insert(row.toObject().value("request").toString(), replayAnswerFromJson(row.toObject()));
    return table;
}

// Whether the program may be asked a request to learn its answer: a command
// that only reads, or a configuration document whose every marked element
// asks to be read ("get").
inline bool isReadingRequest(const QString& request)
{
    static const QSet<QString> readers = {"GetProgramInfo", "GetDevicesList", "GetLocalConf", "IsFirstStart",
                                          "GetFirmwareImages", "GetMonitorStatus", "GetPerformance"};
    const QJsonObject o = QJsonDocument::fromJson(request.toUtf8()).object();
    const QString command = o.value("FuncName").toString();
    if (readers.contains(command))
        return true;
    if (command != "NoticeModify")
        return false;
    static const QRegularExpression action(QStringLiteral("\\baction\\s*=\\s*[\"']([^\"']*)[\"']"));
    bool any = false;
    for (auto it = action.globalMatch(o.value("XmlConfigStr").toString()); it.hasNext();) {
        const QString value = it.next().captured(1);
        if (value.isEmpty())
            continue;
        if (value != "get")
            return false;
        any = true;
    }
    return any;
}

// The page interface the start page uses ("ClientRequest", "cefQueryCancel",
// "setMessageCallback"), carried over the bare view's one QWebChannel to its
// "replay" object, which also gives the round-trip figure its "echo". Every
// request the page makes is kept in window.__replayAsked for the benchmark
// to read.
inline QWebEngineScript replayChannelScript()
{
    return channelScript(QStringLiteral(R"(
(function () {
    var asked = [], queries = new Map(), nextId = 1, callbacks = Object.create(null), replay = null, backlog = [];
    function forward(id, request) {
        replay.query(request, function (answer) {
            var q = queries.get(id);
            if (!q || !answer || !('ok' in answer))
                return;
            queries.delete(id);
            if (answer.ok) {
                if (typeof q.onSuccess === 'function') q.onSuccess(answer.text);
            } else if (typeof q.onFailure === 'function') {
                q.onFailure(answer.code, answer.text);
            }
        });
    }
    window.__replayAsked = asked;
    window.ClientRequest = function (query) {
        if (!query || typeof query !== 'object' || typeof query.request !== 'string')
            throw new TypeError('ClientRequest: invalid arguments');
        var id = nextId++;
        queries.set(id, query);
        asked.push(query.request);
        if (replay) forward(id, query.request); else backlog.push([id, query.request]);
        return id;
    };
    window.cefQueryCancel = function (id) { queries.delete(Number(id)); };
    // The first function given for a name stays, as in the program.
    window.setMessageCallback = function (name, fn) {
        if (arguments.length === 2 && typeof name === 'string' && typeof fn === 'function' && !(name in callbacks))
            callbacks[name] = fn;
    };
    new QWebChannel(qt.webChannelTransport, function (channel) {
        window.echo = channel.objects.echo;
        replay = channel.objects.replay;
        replay.pageEvent.connect(function (name, args) {
            var fn = callbacks[name];
            if (typeof fn === 'function') fn(args);
        });
        backlog.forEach(function (q) { forward(q[0], q[1]); });
        backlog = [];
    });
})();
)"));
}
