#pragma once
// The school server: answers the greeting on its TCP port with its HTTP port and credentials, and
// serves the files of one folder by HTTP GET with basic authentication. It also keeps the board of
// classrooms: their reports come by POST /status, the office reads them at GET /status (a page) and
// GET /status.json; GET /health answers without credentials. Nothing else: no other method, no path
// outside the folder, no directory listings.
#include "schoolserver/statusboard.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

class QFile;

namespace zv {

class SchoolServer : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString root;                    // the folder served
        QHostAddress address = QHostAddress::Any;
        quint16 tcpPort = 0;             // 0: any free port
        quint16 httpPort = 0;
        QString user;
        QString password;
        int requestDeadlineMs = 5000;    // the greeting line or the request head must be in by then from accept
        int stallMs = 15000;             // an answer the client takes nothing of this long is dropped
        QString stateDir;                // the board of classrooms is kept in a file here; empty: in memory only
    };
    // The board's file in the state folder.
    static QString boardFile(const QString &stateDir);
    static constexpr qsizetype kMaxRequestBytes = 8 * 1024;
    static constexpr qsizetype kMaxGreetingBytes = 1024;
    static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
    // Open at once; more wait in the listen backlog until one closes or makes room.
    static constexpr int kMaxConnections = 512;
    // Open at once from one address (a classroom needs a few); more are refused.
    static constexpr int kMaxConnectionsPerAddress = 16;
    // With every slot taken and connections waiting, the one whose greeting or request head has been
    // coming in longest, once this long after accept, is dropped to make room: slow clients from
    // many addresses cannot keep out the classrooms, whose requests come in at once.
    static constexpr int kFullHeadGraceMs = 1000;
    static constexpr int kListenBacklog = 1024;
    // A file goes out in pieces, refilled while less than this waits in the socket.
    static constexpr qint64 kSendWatermark = 64 * 1024;

    explicit SchoolServer(QObject *parent = nullptr);
    ~SchoolServer() override;
    // Why the options cannot be used, or empty.
    static QString check(const Options &o);
    // Why the password file may not be used (not a regular file, others than its owner may change it,
    // other users may read it, or its owner is not root while the server runs as root), or empty.
    static QString passwordFileProblem(const QString &path);
    // Starts listening; returns why it could not, or an empty string.
    QString listen(const Options &o);
    quint16 tcpPort() const { return tcp_.serverPort(); }
    quint16 httpPort() const { return http_.serverPort(); }
    // One line per greeting, HTTP request and logged refusal (never the password); stderr by default.
    std::function<void(const QString &)> log;
    StatusBoard &board() { return board_; }

private:
    struct Answer {
        QByteArray head;               // status line, headers and any short body
        std::unique_ptr<QFile> file;   // the file to send after the head, if any
        qint64 fileBytes = 0;
    };
    // Takes waiting connections from both listeners in turn while there is room or room can be made.
    void acceptPending();
    // Drops the connection whose greeting or request head has been coming in longest, if that is
    // over the grace; says whether it did.
    bool makeRoom();
    void release(const QString &peer);
    void refuse(QTcpSocket *s, const QString &address);
    void answering(QTcpSocket *s);
    void serveGreeting(QTcpSocket *s, const QString &peer);
    void serveHttp(QTcpSocket *s, const QString &peer);
    void sendFile(QTcpSocket *s, QFile *file, qint64 bytes);
    Answer answer(const QByteArray &head, const QByteArray &body, const QString &peer);
    // The answer to a request of the board; nothing for any other path.
    std::optional<QByteArray> boardAnswer(const QByteArray &method, const QByteArray &path, const QByteArray &body,
                                          const QString &peer, int &status);
    bool authorised(const QByteArray &header) const;
    void logLine(const QString &peer, const QString &text);

    Options o_;
    QString rootCanonical_;
    QByteArray expectedHash_;
    int open_ = 0;
    int turn_ = 0;                             // the listener to take from first: 0 greeting, 1 HTTP
    QHash<QString, int> openPerAddress_;
    QHash<QTcpSocket *, qint64> heads_;        // connections whose request is not in yet -> clock_ ms of accept
    QHash<QString, qint64> refusalLoggedAt_;   // address -> clock_ ms of its last logged refusal
    qint64 roomMadeLoggedAt_ = -1;             // clock_ ms of the last logged drop to make room
    QElapsedTimer clock_;
    QTimer roomTimer_;                         // when full: the oldest waiting request passes the grace
    StatusBoard board_;
    // Last, so they and their connections go first when the server is destroyed.
    QTcpServer tcp_, http_;
};

} // namespace zv
