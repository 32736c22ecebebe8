#pragma once
// A minimal client of the browser's remote debugging protocol (one WebSocket
// to one page), enough for a test to run script in the real program's page
// and read the value back. Every wait is bounded by the caller's deadline.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QStringList>
#include <QTcpSocket>
#include <QUrl>

#include <functional>

// The text as a JavaScript string literal, for scripts the page evaluates.
inline QString jsText(const QString& text)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

class DevToolsClient {
public:
    // The pages that the browser's debugging port lists (each with its
    // "url" and "webSocketDebuggerUrl"); empty when the port does not answer
    // before the deadline.
    static QJsonArray listPages(quint16 port, QDeadlineTimer deadline)
    {
        QTcpSocket http;
        http.connectToHost(QHostAddress::LocalHost, port);
        if (!http.waitForConnected(1000))
            return QJsonArray();
        http.write("GET /json HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
                   + "\r\nConnection: close\r\n\r\n");
        QByteArray reply;
        // The body is complete once it parses.
        while (http.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
            reply += http.readAll();
            const int body = reply.indexOf("\r\n\r\n");
            QJsonParseError error{};
            const QJsonArray pages = QJsonDocument::fromJson(reply.mid(body + 4), &error).array();
            if (body >= 0 && error.error == QJsonParseError::NoError)
                return pages;
        }
        return QJsonArray();
    }

    // The URLs of the listed pages that end with urlEnd.
    static QStringList pageUrls(quint16 port, const QString& urlEnd, QDeadlineTimer deadline)
    {
        QStringList urls;
        for (const QJsonValue& page : listPages(port, deadline)) {
            const QString url = page.toObject().value("url").toString();
            if (url.endsWith(urlEnd))
                urls << url;
        }
        return urls;
    }

    // The debugger address of the first page whose URL ends with urlEnd, as
    // the browser's debugging port lists it; pause() paces the tries and
    // alive() says whether waiting still makes sense.
    static QUrl findPage(quint16 port, const QString& urlEnd, QDeadlineTimer deadline,
                         const std::function<bool()>& alive, const std::function<void()>& pause)
    {
        while (!deadline.hasExpired() && alive()) {
            for (const QJsonValue& page : listPages(port, deadline))
                if (page.toObject().value("url").toString().endsWith(urlEnd))
                    return QUrl(page.toObject().value("webSocketDebuggerUrl").toString());
            pause();
        }
        return QUrl();
    }

    // ws://host:port/devtools/page/<id>
    bool connectTo(const QUrl& url, QDeadlineTimer deadline)
    {
        socket_.connectToHost(url.host(), quint16(url.port()));
        if (!socket_.waitForConnected(int(deadline.remainingTime())))
            return false;
        QByteArray nonce(16, Qt::Uninitialized);
        for (char& c : nonce)
            c = char(QRandomGenerator::global()->bounded(256));
        const QByteArray key = nonce.toBase64();
        socket_.write("GET " + url.path().toUtf8() + " HTTP/1.1\r\nHost: " + url.host().toUtf8() + ":"
                      + QByteArray::number(url.port()) + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                      + "Sec-WebSocket-Key: " + key + "\r\nSec-WebSocket-Version: 13\r\n\r\n");
        while (!buffer_.contains("\r\n\r\n")) {
            if (deadline.hasExpired() || !socket_.waitForReadyRead(int(deadline.remainingTime())))
                return false;
            buffer_ += socket_.readAll();
        }
        const int end = buffer_.indexOf("\r\n\r\n") + 4;
        const bool upgraded = buffer_.startsWith("HTTP/1.1 101");
        buffer_.remove(0, end);
        return upgraded;
    }

    // One protocol command: its "result", or empty when it failed or the
    // deadline passed. Events that arrive meanwhile are passed over.
    QJsonObject command(const QString& method, const QJsonObject& params, QDeadlineTimer deadline)
    {
        const int id = ++lastId_;
        send(QJsonObject{{"id", id}, {"method", method}, {"params", params}});
        for (;;) {
            const QJsonObject message = receive(deadline);
            if (message.isEmpty()) {
                failed_ = true;
                return QJsonObject();
            }
            if (message.value("id").toInt() == id) {
                failed_ = message.contains("error");
                return message.value("result").toObject();
            }
        }
    }

    // Runtime.evaluate with the promise awaited: the value as JSON text, or
    // empty when the call failed or the deadline passed.
    QJsonValue evaluate(const QString& expression, QDeadlineTimer deadline)
    {
        return command("Runtime.evaluate",
                       QJsonObject{{"expression", expression}, {"awaitPromise", true}, {"returnByValue", true}},
                       deadline)
            .value("result")
            .toObject()
            .value("value");
    }

    // The same, repeated while the page has no script context yet (a page
    // that is just being created); pause() paces the tries.
    QJsonValue evaluateOnceReady(const QString& expression, QDeadlineTimer deadline, const std::function<void()>& pause)
    {
        for (;;) {
            const QJsonValue value = evaluate(expression, deadline);
            if (!failed_ || deadline.hasExpired())
                return value;
            pause();
        }
    }

private:
    void send(const QJsonObject& message)
    {
        const QByteArray payload = QJsonDocument(message).toJson(QJsonDocument::Compact);
        QByteArray frame;
        frame.append(char(0x81));  // final text frame
        if (payload.size() < 126) {
            frame.append(char(0x80 | payload.size()));
        } else {
            frame.append(char(0x80 | 126));
            frame.append(char(payload.size() >> 8));
            frame.append(char(payload.size() & 0xFF));
        }
        const quint32 mask = QRandomGenerator::global()->generate();
        const char maskBytes[4] = {char(mask >> 24), char(mask >> 16), char(mask >> 8), char(mask)};
        frame.append(maskBytes, 4);
        for (int i = 0; i < payload.size(); ++i)
            frame.append(char(payload[i] ^ maskBytes[i % 4]));
        socket_.write(frame);
        socket_.flush();
    }

    // One text message from the page (server frames are not masked).
    QJsonObject receive(QDeadlineTimer deadline)
    {
        QByteArray message;
        for (;;) {
            quint64 length = 0;
            int header;
            while ((header = completeFrame(&length)) < 0) {
                if (deadline.hasExpired() || !socket_.waitForReadyRead(int(deadline.remainingTime())))
                    return QJsonObject();
                buffer_ += socket_.readAll();
            }
            const bool final = quint8(buffer_[0]) & 0x80;
            message += buffer_.mid(header, int(length));
            buffer_.remove(0, header + int(length));
            if (final)
                return QJsonDocument::fromJson(message).object();
        }
    }

    // The header size of the first frame when the whole frame is buffered
    // (its payload length in *length), else -1.
    int completeFrame(quint64* length) const
    {
        if (buffer_.size() < 2)
            return -1;
        *length = quint8(buffer_[1]) & 0x7F;
        int header = 2;
        const int extra = *length == 126 ? 2 : *length == 127 ? 8 : 0;
        if (extra) {
            if (buffer_.size() < 2 + extra)
                return -1;
            *length = 0;
            for (int i = 0; i < extra; ++i)
                *length = (*length << 8) | quint8(buffer_[2 + i]);
            header += extra;
        }
        return quint64(buffer_.size()) >= header + *length ? header : -1;
    }

    QTcpSocket socket_;
    QByteArray buffer_;
    int lastId_ = 0;
    bool failed_ = false;  // the last call got no answer or an error
};
