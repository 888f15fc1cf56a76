#pragma once
// The school server: answers the greeting on its TCP port with its HTTP port and credentials, and
// serves the files of one folder by HTTP GET with basic authentication. Nothing else: no other
// method, no path outside the folder, no directory listings.
#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <functional>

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
        int idleMs = 15000;              // a connection that sends nothing this long is closed
    };
    static constexpr qsizetype kMaxRequestBytes = 8 * 1024;
    static constexpr qsizetype kMaxGreetingBytes = 1024;
    static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
    static constexpr int kMaxConnections = 64;   // open at once; more are closed at once

    explicit SchoolServer(QObject *parent = nullptr);
    // Why the options cannot be used, or empty.
    static QString check(const Options &o);
    // Starts listening; returns why it could not, or an empty string.
    QString listen(const Options &o);
    quint16 tcpPort() const { return tcp_.serverPort(); }
    quint16 httpPort() const { return http_.serverPort(); }
    // One line per HTTP request (never the password); stderr by default.
    std::function<void(const QString &)> log;

private:
    // The next connection of that listener, or nothing when too many are open.
    QTcpSocket *accept(QTcpServer &server);
    void greetingConnection();
    void httpConnection();
    QByteArray answer(const QByteArray &head, const QString &peer);
    bool authorised(const QByteArray &header) const;

    Options o_;
    QString rootCanonical_;
    QByteArray expectedHash_;
    QTcpServer tcp_, http_;
    int open_ = 0;
};

} // namespace zv
