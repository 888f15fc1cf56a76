// The school server's reading of an HTTP request. The reader sits inside the server and is reached
// only through a connection, so each input goes to a real server on 127.0.0.1.
#include "schoolserver/schoolserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdint>
#include <cstdlib>
#include <cstdio>

namespace {
zv::SchoolServer *server;
// A file beside the served folder, reachable through a link inside it: it must never go out.
const QByteArray kSecret = "secret beside the folder";
const QByteArray kCredential = QByteArray("user:pass").toBase64();

void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    new QCoreApplication(*argc, *argv);
    static QTemporaryDir dir;   // removed when the run ends
    const QString root = dir.filePath(QStringLiteral("server"));
    QDir().mkpath(root + QStringLiteral("/raspisanie"));
    put(root + QStringLiteral("/spisok.ini"), "\r\n\r\n---\r\n\r\n\r\n---\r\nA\r\n");
    put(root + QStringLiteral("/A.ini"), "8:00-8:45\r\n");
    put(root + QStringLiteral("/raspisanie/1.html"), "<html></html>");
    put(dir.filePath(QStringLiteral("secret.txt")), kSecret);
    QFile::link(dir.filePath(QStringLiteral("secret.txt")), root + QStringLiteral("/secret.txt"));
    server = new zv::SchoolServer;
    server->log = [](const QString &) {};
    zv::SchoolServer::Options o;
    o.root = root;
    o.address = QHostAddress::LocalHost;
    o.user = QStringLiteral("user");
    o.password = QStringLiteral("pass");
    if (const QString err = server->listen(o); !err.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(err));
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Whatever the bytes, the head ends: the server answers at once instead of at its deadline.
    const QByteArray request = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)) + "\r\n\r\n";
    QByteArray answer;
    bool timedOut = false;
    {
        QTcpSocket s;
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, [&] { timedOut = true; loop.quit(); });
        QObject::connect(&s, &QTcpSocket::connected, [&] { s.write(request); });
        QObject::connect(&s, &QTcpSocket::readyRead, [&] { answer += s.readAll(); });
        QObject::connect(&s, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
        QObject::connect(&s, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
        s.connectToHost(QHostAddress::LocalHost, server->httpPort());
        deadline.start(10000);
        loop.exec();
        answer += s.readAll();
    }
    // The server's side of the connection goes too, before the next input.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const auto fail = [&answer](const char *why) {
        std::fprintf(stderr, "%s; the answer began: %s\n", why, answer.left(200).toPercentEncoding(" /:").constData());
        std::abort();
    };
    if (timedOut)
        fail("no answer within 10 s");
    // A head over the limit may be cut off by a reset before its answer arrives.
    if (!answer.startsWith("HTTP/1.1 ") && request.size() <= zv::SchoolServer::kMaxRequestBytes)
        fail("not an HTTP answer");
    if (answer.contains(kSecret))
        fail("a file outside the folder was served");
    if (answer.startsWith("HTTP/1.1 200 ")) {
        if (!request.contains(kCredential))
            fail("served without the credentials");
        // The body is as long as the head says.
        const qsizetype end = answer.indexOf("\r\n\r\n");
        const qsizetype length = answer.indexOf("\r\nContent-Length: ");
        if (end < 0 || length < 0 || answer.mid(length + 18, end - length - 18).split('\r').first().toLongLong()
                                          != answer.size() - end - 4)
            fail("the body is not as long as the head says");
    }
    return 0;
}
