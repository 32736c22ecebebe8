#include "application/single_instance.h"

#include "application/shell_log.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalServer>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

SingleInstance::SingleInstance(QObject* parent)
    : QObject(parent), serverName_(defaultServerName()), server_(new QLocalServer(this))
{
    replyTimer_.setSingleShot(true);
    replyTimer_.setInterval(5000);
    connect(&replyTimer_, &QTimer::timeout, this, &SingleInstance::replyTimedOut);
}

SingleInstance::~SingleInstance()
{
    clientSocket_.abort();
    server_->close();
    unlockProbe();
}

QString SingleInstance::defaultServerName()
{
    // Qt creates the runtime folder for the user alone (mode 0700) when the
    // session has none.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
        + "/{5a283c02-b5de-44b3-977a-7043851a99b8}";
}

void SingleInstance::start()
{
    connect(&clientSocket_, &QLocalSocket::connected, this, &SingleInstance::socketConnected, Qt::UniqueConnection);
    connect(&clientSocket_, &QLocalSocket::disconnected, this, &SingleInstance::socketDisconnected,
            Qt::UniqueConnection);
    connect(&clientSocket_, &QLocalSocket::errorOccurred, this, &SingleInstance::socketError, Qt::UniqueConnection);
    connect(&clientSocket_, &QLocalSocket::bytesWritten, this, &SingleInstance::socketWritten, Qt::UniqueConnection);
    connect(&clientSocket_, &QLocalSocket::readyRead, this, &SingleInstance::socketReading, Qt::UniqueConnection);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::newInstanceConnected, Qt::UniqueConnection);
    lockProbe();
    logLine(QString("Application Info: connecting local socket to %1..").arg(serverName_));
    clientSocket_.connectToServer(serverName_, QIODevice::ReadWrite);
}

void SingleInstance::lockProbe()
{
    if (probeLock_ >= 0)
        return;
    const QString path = serverName_ + ".lock";
    probeLock_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    int result = probeLock_ < 0 ? -1 : 0;
    if (result == 0) {
        // Another start holds it only for its own connect-or-listen.
        while ((result = ::flock(probeLock_, LOCK_EX)) != 0 && errno == EINTR) {
        }
    }
    if (result != 0) {
        const int error = errno;
        unlockProbe();
        // No worse than before the lock: the start goes on unguarded.
        logLine(QString("Application Error: cannot lock %1, error %2").arg(path).arg(error));
    }
}

void SingleInstance::unlockProbe()
{
    if (probeLock_ < 0)
        return;
    // The file stays: removing it would let a later start lock a new file
    // while a waiting one still locks the old.
    ::close(probeLock_);
    probeLock_ = -1;
}

void SingleInstance::socketConnected()
{
    unlockProbe();
    logLine("Application Info: socket connected, this is not the first application instance, sending show command..");
    waitingForReply_ = true;
    replyTimer_.start();
    const QString command = "CMD:show;";
    logLine(QString("Application Info: writing commands %1").arg(command));
    clientSocket_.write(command.toLocal8Bit());
}

void SingleInstance::socketWritten(qint64)
{
    if (clientSocket_.state() != QLocalSocket::ConnectedState) {
        logLine(QString("Application Error: socket is not connected %1").arg(clientSocket_.state()));
        return;
    }
    if (clientSocket_.bytesToWrite() == 0)
        logLine("Application Info: show command written, waiting response..");
}

void SingleInstance::socketReading()
{
    if (clientSocket_.state() != QLocalSocket::ConnectedState) {
        logLine(QString("Application Error: socket is not connected %1").arg(clientSocket_.state()));
        return;
    }
    replyBuffer_ += QString::fromUtf8(clientSocket_.readAll());
    static const QRegularExpression reply("RES:(\\d+);");
    const QRegularExpressionMatch match = reply.match(replyBuffer_);
    if (!match.hasMatch())
        return;
    replyTimer_.stop();
    waitingForReply_ = false;
    logLine(QString("Application Info: show command response received, pid = %1, activating and quiting..")
                .arg(match.captured(1)));
    emit quitRequested();
}

void SingleInstance::replyTimedOut()
{
    if (!waitingForReply_)
        return;
    waitingForReply_ = false;
    logLine(QString("Application Error: no response to show command within %1 ms, quiting..")
                .arg(replyTimer_.interval()));
    clientSocket_.abort();
    emit quitRequested();
}

void SingleInstance::socketDisconnected()
{
    if (!waitingForReply_)
        return;
    replyTimer_.stop();
    waitingForReply_ = false;
    logLine("Application Error: socket disconnected before command response received, quiting..");
    emit quitRequested();
}

void SingleInstance::socketError(QLocalSocket::LocalSocketError error)
{
    if (waitingForReply_) {
        replyTimer_.stop();
        waitingForReply_ = false;
        logLine(QString("Application Error: could not write show command, error %1, quiting..").arg(error));
        emit quitRequested();
        return;
    }
    if (clientSocket_.state() == QLocalSocket::ConnectedState)
        return;  // an error after the hand-over ended changes nothing
    if (error == QLocalSocket::ServerNotFoundError)
        logLine("Application Info: this is the only instance of Corvane, starting server and app..");
    else
        logLine(QString("Application Info: socket connect error %1, starting server and app..").arg(error));
    clientSocket_.abort();
    // Refused means a socket file with nobody behind it: what a crashed
    // instance leaves. Any other error keeps the file, which may be a live
    // server's.
    if (error == QLocalSocket::ConnectionRefusedError)
        QLocalServer::removeServer(serverName_);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    const bool listening = server_->listen(serverName_);
    unlockProbe();
    if (!listening) {
        logLine(QString("Application Error: failed to start listening to %1 server, error %2")
                    .arg(serverName_)
                    .arg(server_->serverError()));
        emit quitRequested();
        return;
    }
    emit serving();
}

void SingleInstance::newInstanceConnected()
{
    logLine("Application Info: new local socket connected");
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        clients_.push_back({socket, QByteArray()});
        connect(socket, &QLocalSocket::readyRead, this, &SingleInstance::readClients);
        connect(socket, &QLocalSocket::disconnected, this, &SingleInstance::removeClients);
    }
}

void SingleInstance::readClients()
{
    for (Client& client : clients_) {
        client.buffer += client.socket->readAll();
        if (client.buffer.isEmpty())
            continue;
        const QString text = QString::fromLocal8Bit(client.buffer);
        int start = 0;
        for (int end = text.indexOf(';'); end >= 0; start = end + 1, end = text.indexOf(';', start)) {
            const QString command = text.mid(start, end - start);
            if (command.startsWith("CMD:")) {
                emit commandReceived(command.mid(4));
                client.socket->write(QString("RES:%1;").arg(QCoreApplication::applicationPid()).toUtf8());
            } else {
                logLine(QString("Application Error: unknown command %1 passed in local socket").arg(command));
            }
        }
        const int last = client.buffer.lastIndexOf(';');
        if (last >= 0)
            client.buffer.remove(0, last + 1);
    }
}

void SingleInstance::removeClients()
{
    logLine(QString("Application Info: remove clients slot called, clients %1").arg(clients_.size()));
    for (int i = clients_.size() - 1; i >= 0; --i) {
        if (clients_[i].socket->state() != QLocalSocket::ConnectedState) {
            logLine("Application Info: removing client");
            clients_[i].socket->deleteLater();
            clients_.removeAt(i);
        }
    }
}
