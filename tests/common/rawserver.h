#pragma once
// A small TCP server on 127.0.0.1 whose answers the test writes: for greetings and HTTP replies
// that a well-behaved server would never send.
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <memory>

namespace zvtest {

class RawServer : public QObject {
public:
    // Called with the connection and everything it has sent so far, after each arrival.
    using Handler = std::function<void(QTcpSocket *, const QByteArray &)>;
    explicit RawServer(Handler h = {}) : handler(std::move(h))
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                ++connections;
                auto seen = std::make_shared<QByteArray>();
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s, seen] {
                    *seen += s->readAll();
                    received << *seen;
                    if (handler)
                        handler(s, *seen);
                });
            }
        });
    }
    quint16 port() const { return server.serverPort(); }
    QString portText() const { return QString::number(port()); }

    QTcpServer server;
    Handler handler;
    int connections = 0;
    QList<QByteArray> received;   // what each connection had sent at each arrival
};

// A port on 127.0.0.1 with nobody listening.
inline quint16 closedPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 p = s.serverPort();
    s.close();
    return p;
}

// An HTTP response with that body; no charset unless the type names one.
inline QByteArray httpOk(const QByteArray &body, const QByteArray &type = "text/plain")
{
    return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size())
           + "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace zvtest
