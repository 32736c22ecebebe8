#pragma once
// One instance per user session. At start the instance tries to reach the
// local server of a running instance: when one answers it asks it to show its
// window ("CMD:show;", answered by "RES:<pid>;") and quits; when none answers
// it becomes the server itself.
//
// The server is a socket in the user's runtime folder, open to the user only.
// A socket file left by a crashed instance (nobody listening) is removed
// before listening, and a later instance whose request is not answered within
// the reply time-out gives up instead of waiting forever.
//
// Connect-or-listen runs under a lock on a file beside the socket, so that
// of starts at the same moment exactly one serves: without it two starts can
// both find no server and both listen, the later socket file replacing the
// earlier one's.
#include <QByteArray>
#include <QList>
#include <QLocalSocket>
#include <QObject>
#include <QString>
#include <QTimer>

class QLocalServer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // <user's runtime folder>/{5a283c02-b5de-44b3-977a-7043851a99b8}
    static QString defaultServerName();
    void setServerName(const QString& name) { serverName_ = name; }
    QString serverName() const { return serverName_; }
    // How long a later instance waits for the reply; 5000 ms unless set.
    void setReplyTimeout(int ms) { replyTimer_.setInterval(ms); }
    int replyTimeout() const { return replyTimer_.interval(); }

    // Starts connecting; the outcome arrives as a signal inside the event loop.
    void start();
    void closeClientSocket() { clientSocket_.abort(); }

signals:
    // This is the first instance and listens now.
    void serving();
    // The hand-over ended (answered, refused or timed out) or listening failed.
    void quitRequested();
    // A running instance received "CMD:<name>;".
    void commandReceived(const QString& name);

private slots:
    void socketConnected();
    void socketError(QLocalSocket::LocalSocketError error);
    void socketDisconnected();
    void socketWritten(qint64 bytes);
    void socketReading();
    void replyTimedOut();
    void newInstanceConnected();
    void readClients();
    void removeClients();

private:
    // Held from the connect until this instance serves or hands over.
    void lockProbe();
    void unlockProbe();

    struct Client {
        QLocalSocket* socket;
        QByteArray buffer;  // bytes not yet ended by ";"
    };

    QString serverName_;
    QLocalSocket clientSocket_;
    QString replyBuffer_;
    QLocalServer* server_;
    QList<Client> clients_;
    bool waitingForReply_ = false;
    QTimer replyTimer_;
    int probeLock_ = -1;  // the lock file's descriptor while the lock is held
};
