#pragma once
// A web server of another origin for the tests: fixed pages over HTTP on a
// local port, served from a thread of its own, so that it answers while the
// test blocks (the program tests wait on sockets without an event loop).
#include <QHash>
#include <QHostAddress>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

class PageServer {
public:
    // pages: path ("/remote.html") -> HTML
    explicit PageServer(QHash<QByteArray, QByteArray> pages) : pages_(std::move(pages))
    {
        anchor_.moveToThread(&thread_);
        thread_.start();
        QMetaObject::invokeMethod(
            &anchor_,
            [this] {
                server_ = new QTcpServer;
                QObject::connect(server_, &QTcpServer::newConnection, server_, [this] { serve(); });
                server_->listen(QHostAddress::LocalHost);
                port_ = server_->serverPort();
            },
            Qt::BlockingQueuedConnection);
    }
    ~PageServer()
    {
        QMetaObject::invokeMethod(&anchor_, [this] { delete server_; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }

    // The head (request line and headers) of every request served so far.
    QList<QByteArray> requestHeads() const
    {
        QMutexLocker lock(&headsLock_);
        return heads_;
    }

    // http://127.0.0.1:<port><path>; the origin is the same without the path.
    QString url(const QString& path = QString()) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
    }

private:
    struct Anchor : QObject {
    };

    void serve()
    {
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                request_[socket] += socket->readAll();
                const QByteArray& head = request_[socket];
                if (!head.contains("\r\n\r\n"))
                    return;
                {
                    QMutexLocker lock(&headsLock_);
                    heads_ << head.left(head.indexOf("\r\n\r\n"));
                }
                const QList<QByteArray> line = head.left(head.indexOf("\r\n")).split(' ');
                const QByteArray path = line.size() > 1 ? line[1].split('?').first() : QByteArray();
                const auto page = pages_.constFind(path);
                const QByteArray body = page == pages_.constEnd() ? QByteArray("not found") : page.value();
                socket->write((page == pages_.constEnd() ? "HTTP/1.1 404 Not Found\r\n" : "HTTP/1.1 200 OK\r\n")
                              + QByteArray("Content-Type: text/html; charset=utf-8\r\nContent-Length: ")
                              + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                socket->disconnectFromHost();
                request_.remove(socket);
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    const QHash<QByteArray, QByteArray> pages_;
    QThread thread_;
    Anchor anchor_;
    QTcpServer* server_ = nullptr;  // lives on thread_
    quint16 port_ = 0;
    QHash<QTcpSocket*, QByteArray> request_;  // thread_ only
    mutable QMutex headsLock_;  // guards heads_
    QList<QByteArray> heads_;
};
