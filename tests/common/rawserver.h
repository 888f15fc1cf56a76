#pragma once
// A small TCP server on 127.0.0.1 whose answers the test writes: for greetings and HTTP replies
// that a well-behaved server would never send. A RawServer without a handler is the frozen school
// server: it accepts the connection and never answers.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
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

// A greeting reply sent in pieces `gapMs` apart, once the greeting has come.
inline RawServer::Handler splitGreeter(const QList<QByteArray> &pieces, int gapMs)
{
    return [pieces, gapMs](QTcpSocket *s, const QByteArray &seen) {
        if (!seen.endsWith("\r\n") || s->property("answered").toBool())
            return;
        s->setProperty("answered", true);
        for (int i = 0; i < pieces.size(); ++i)
            QTimer::singleShot(i * gapMs, s, [s, piece = pieces[i]] { s->write(piece); });
    };
}

// The hostile behaviours the link and the viewer must survive, one mode each: an HTTP server on
// 127.0.0.1 that answers every request in the chosen way and counts the bytes it managed to send.
class HostileHttp : public QObject {
public:
    enum class Mode {
        EndlessWithLength,   // announces a terabyte and sends it
        EndlessChunked,      // chunk after chunk, never the last one
        EndlessPlain,        // no length, no chunks, never closes
        SlowBody,            // a small body in pieces `pieceMs` apart, then closes
        StalledBody,         // the headers and a few bytes, then silence
        Redirect,            // 302 to `location`
    };
    explicit HostileHttp(Mode m) : mode(m)
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                auto seen = std::make_shared<QByteArray>();
                QObject::connect(s, &QTcpSocket::bytesWritten, this, [this, s](qint64 n) {
                    sent += n;
                    if (endless(s))
                        feed(s);
                });
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s, seen] {
                    *seen += s->readAll();
                    if (!seen->contains("\r\n\r\n") || s->property("answered").toBool())
                        return;
                    s->setProperty("answered", true);
                    requests << *seen;
                    answer(s);
                });
            }
        });
    }
    quint16 port() const { return server.serverPort(); }
    QString portText() const { return QString::number(port()); }
    // Waits until no byte has left for `quietMs`: bytes in flight when the client closed have
    // landed. False when the bytes keep going.
    bool settle(int quietMs = 300, int timeoutMs = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            const qint64 before = sent;
            QEventLoop loop;
            QTimer::singleShot(quietMs, &loop, &QEventLoop::quit);
            loop.exec();
            if (sent == before)
                return true;
        }
        return false;
    }

    QTcpServer server;
    Mode mode;
    QByteArray location;                       // Redirect: where to
    QByteArray body = QByteArray(4000, 'x');   // SlowBody: what is sent in all
    int pieceMs = 100;                         // SlowBody: the pause between pieces
    qint64 sent = 0;                           // bytes the client's side accepted from this server
    QList<QByteArray> requests;                // every request's head

private:
    static constexpr qsizetype kPiece = 64 * 1024;
    bool endless(QTcpSocket *s) const
    {
        return s->property("answered").toBool()
               && (mode == Mode::EndlessWithLength || mode == Mode::EndlessChunked || mode == Mode::EndlessPlain);
    }
    // Keeps one piece queued, so the socket's own buffer stays small and `sent` counts what left.
    void feed(QTcpSocket *s)
    {
        if (s->state() != QAbstractSocket::ConnectedState || s->bytesToWrite() > kPiece)
            return;
        const QByteArray piece(kPiece, 'x');
        s->write(mode == Mode::EndlessChunked ? QByteArray::number(kPiece, 16) + "\r\n" + piece + "\r\n" : piece);
    }
    void answer(QTcpSocket *s)
    {
        switch (mode) {
        case Mode::EndlessWithLength:
            s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 1000000000000\r\n\r\n");
            feed(s);
            break;
        case Mode::EndlessChunked:
            s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n");
            feed(s);
            break;
        case Mode::EndlessPlain:
            s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n");
            feed(s);
            break;
        case Mode::SlowBody: {
            s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size())
                     + "\r\nConnection: close\r\n\r\n");
            auto *timer = new QTimer(s);
            auto at = std::make_shared<qsizetype>(0);
            QObject::connect(timer, &QTimer::timeout, s, [this, s, timer, at] {
                s->write(body.mid(*at, 200));
                *at += 200;
                if (*at >= body.size()) {
                    timer->stop();
                    s->disconnectFromHost();
                }
            });
            timer->start(pieceMs);
            break;
        }
        case Mode::StalledBody:
            s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 1000\r\n\r\nfirst bytes");
            break;
        case Mode::Redirect:
            s->write("HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n");
            break;
        }
    }
};

// The resident memory of this process, in bytes.
inline qint64 residentBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> pages = f.readAll().split(' ');
    return pages.size() > 1 ? pages[1].toLongLong() * 4096 : 0;
}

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
