/*
 * Serves the files of one folder over HTTP with basic authentication, and answers a greeting line
 * on a second TCP port with the HTTP port and the credentials. listen() checks the options, stores
 * what the handlers need and opens both ports. Both kinds of connection pass through accept(),
 * which applies a shared connection limit and an idle timer. An HTTP request is gathered until its
 * blank line, turned into one complete response by answer(), and the connection is then closed.
 */
#include "server/schoolserver.h"

#include "server/serverproto.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>
#include <QTimer>
#include <cstdio>

namespace zv {

namespace {
// The digest has a fixed length, so sameHash() gets equal sizes however long the offered
// credentials are.
QByteArray credentialHash(const QByteArray &userColonPassword)
{
    return QCryptographicHash::hash(userColonPassword, QCryptographicHash::Sha256);
}

// Compares two equal-length hashes in time independent of where they differ.
bool sameHash(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // Differences are gathered over the whole length instead of returning at the first one; diff
    // stays 0 only if all bytes match.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= uchar(a[i]) ^ uchar(b[i]);
    return diff == 0;
}

QByteArray response(int status, const char *reason, const QByteArray &type, const QByteArray &body,
                    const QByteArray &extra = {})
{
    QByteArray r = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    if (!type.isEmpty())
        r += "Content-Type: " + type + "\r\n";
    // Extra headers are inserted as they are, so each must bring its own "\r\n".
    r += extra;
    r += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
    return r + body;
}

// A text safe for a log line: printable ASCII, everything else as "?".
QString printable(const QByteArray &b)
{
    QString s;
    for (char c : b.left(300))
        s += (c >= 0x20 && c < 0x7f) ? QChar(QLatin1Char(c)) : QChar(QLatin1Char('?'));
    return s;
}

// The peer's address, IPv4 ones without their IPv6 dress.
QString peerText(const QTcpSocket *s)
{
    bool v4 = false;
    const quint32 ip4 = s->peerAddress().toIPv4Address(&v4);
    return v4 ? QHostAddress(ip4).toString() : s->peerAddress().toString();
}

// Closes a connection that stays silent too long.
void closeWhenIdle(QTcpSocket *s, int ms)
{
    // The timer is a child of the socket and goes away with it. Received bytes restart it, sent
    // ones do not.
    auto *idle = new QTimer(s);
    idle->setSingleShot(true);
    QObject::connect(idle, &QTimer::timeout, s, [s] { s->abort(); });
    QObject::connect(s, &QTcpSocket::readyRead, idle, [idle, ms] { idle->start(ms); });
    idle->start(ms);
}
} // namespace

SchoolServer::SchoolServer(QObject *parent) : QObject(parent)
{
    log = [](const QString &line) {
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
        std::fflush(stderr);
    };
    connect(&tcp_, &QTcpServer::newConnection, this, &SchoolServer::greetingConnection);
    connect(&http_, &QTcpServer::newConnection, this, &SchoolServer::httpConnection);
}

// Returns an empty string when the options are usable, otherwise the text of the first problem
// found.
QString SchoolServer::check(const Options &o)
{
    const QFileInfo root(o.root);
    if (o.root.isEmpty() || !root.isDir())
        return QStringLiteral("folder '%1' does not exist").arg(o.root);
    if (o.user.isEmpty() || o.password.isEmpty())
        return QStringLiteral("a user name and a password are needed");
    // The reply carries them as ASCII fields ended by "$"; basic authentication splits at the first ":".
    for (const QString &s : {o.user, o.password})
        for (QChar c : s)
            if (c.unicode() < 0x21 || c.unicode() > 0x7e || c == QLatin1Char('$'))
                return QStringLiteral("user name and password may hold printable ASCII only, no spaces and no '$'");
    // A ":" in the password does no harm: "anna:a:b" still splits into "anna" and "a:b".
    if (o.user.contains(QLatin1Char(':')))
        return QStringLiteral("the user name may not hold ':'");
    return {};
}

QString SchoolServer::listen(const Options &o)
{
    if (const QString err = check(o); !err.isEmpty())
        return err;
    // Set before the ports open, because the connection handlers read these members. The hash
    // covers "user:password", the same form a client sends inside its Basic header, and toLatin1()
    // loses nothing since check() admits ASCII only.
    o_ = o;
    rootCanonical_ = QFileInfo(o.root).canonicalFilePath();
    expectedHash_ = credentialHash((o.user + QLatin1Char(':') + o.password).toLatin1());
    if (!http_.listen(o.address, o.httpPort))
        return QStringLiteral("cannot listen on HTTP port %1: %2").arg(o.httpPort).arg(http_.errorString());
    if (!tcp_.listen(o.address, o.tcpPort)) {
        // Either both ports are open or neither is: a failure on the second closes the first.
        http_.close();
        return QStringLiteral("cannot listen on TCP port %1: %2").arg(o.tcpPort).arg(tcp_.errorString());
    }
    return {};
}

// Hands out the next pending connection that fits under the limit, or nullptr when none is left.
// Connections over the limit are dropped here without being counted, so the callers' loops see
// only admitted sockets.
QTcpSocket *SchoolServer::accept(QTcpServer &server)
{
    while (QTcpSocket *s = server.nextPendingConnection()) {
        if (open_ >= kMaxConnections) {
            s->abort();
            s->deleteLater();
            continue;
        }
        ++open_;
        // The count falls when the socket object is destroyed, not when it disconnects, so each
        // increment is matched by one decrement. The disconnected signal leads there through
        // deleteLater().
        connect(s, &QObject::destroyed, this, [this] { --open_; });
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        closeWhenIdle(s, o_.idleMs);
        return s;
    }
    return nullptr;
}

void SchoolServer::greetingConnection()
{
    while (QTcpSocket *s = accept(tcp_)) {
        s->setReadBufferSize(kMaxGreetingBytes);
        connect(s, &QTcpSocket::readyRead, this, [this, s] {
            // An incomplete line stays in the socket until the rest arrives. Lines other than the
            // greeting are skipped without an answer, and the connection stays open for more.
            while (s->canReadLine()) {
                const QByteArray line = s->readLine(kMaxGreetingBytes).trimmed();
                if (line == "conecZvon") {
                    // serverPort() is the port really in use, which also holds if the options
                    // asked for port 0 and the system chose one.
                    s->write(buildReply(http_.serverPort(), o_.user, o_.password));
                    log(QStringLiteral("%1 %2 greeting answered")
                            .arg(QDateTime::currentDateTime().toString(Qt::ISODate), peerText(s)));
                }
            }
            if (s->bytesAvailable() >= kMaxGreetingBytes)
                s->abort();   // no line end within the limit
        });
    }
}

void SchoolServer::httpConnection()
{
    while (QTcpSocket *s = accept(http_)) {
        // The one byte beyond the limit lets the handler tell a head that is too long from one
        // that just fits.
        s->setReadBufferSize(kMaxRequestBytes + 1);
        const QString peer = peerText(s);
        auto buffer = std::make_shared<QByteArray>();
        connect(s, &QTcpSocket::readyRead, this, [this, s, buffer, peer] {
            // One request is answered per connection; whatever arrives afterwards is read and
            // dropped.
            if (s->property("answered").toBool()) {
                s->readAll();
                return;
            }
            *buffer += s->read(kMaxRequestBytes + 1 - buffer->size());
            // The search covers the whole buffer, since the blank line may be split between two
            // reads.
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            QByteArray out;
            if (end >= 0) {
                out = answer(buffer->left(end), peer);
            } else if (buffer->size() > kMaxRequestBytes) {
                out = response(431, "Request Header Fields Too Large", "text/plain", "request too large\n");
                log(QStringLiteral("%1 %2 - 431").arg(QDateTime::currentDateTime().toString(Qt::ISODate), peer));
            } else {
                return;
            }
            s->setProperty("answered", true);
            s->write(out);
            // Closes only after the pending response bytes have been written, where abort() would
            // discard them.
            s->disconnectFromHost();
        });
    }
}

bool SchoolServer::authorised(const QByteArray &header) const
{
    const QByteArray v = header.trimmed();
    if (!v.startsWith("Basic "))
        return false;
    // Strict decoding: malformed Base64 yields a false result and is refused before any hash is
    // compared.
    const auto decoded = QByteArray::fromBase64Encoding(v.mid(6).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded && sameHash(credentialHash(*decoded), expectedHash_);
}

// Checks run in a fixed order: request form (400), method (405), credentials (401), then the path
// (404 or 403). A client without valid credentials therefore learns nothing about which files
// exist.
QByteArray SchoolServer::answer(const QByteArray &head, const QString &peer)
{
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> request = lines.first().trimmed().split(' ');
    QByteArray authorization;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // Header names compare without regard to case; if the header is repeated, the last one
        // counts.
        if (colon > 0 && lines[i].left(colon).trimmed().toLower() == "authorization")
            authorization = lines[i].mid(colon + 1);
    }
    const QByteArray target = request.size() == 3 ? request[1] : QByteArray();
    QByteArray out;
    int status = 0;
    // Every branch below ends in one call of this, which sets both the response and the status for
    // the log line.
    const auto done = [&](int st, const char *reason, const QByteArray &body, const QByteArray &type = "text/plain",
                          const QByteArray &extra = {}) {
        status = st;
        out = response(st, reason, type, body, extra);
    };

    if (request.size() != 3 || !request[2].startsWith("HTTP/1.")) {
        done(400, "Bad Request", "bad request\n");
    } else if (request[0] != "GET") {
        done(405, "Method Not Allowed", "only GET\n", "text/plain", "Allow: GET\r\n");
    } else if (!authorised(authorization)) {
        done(401, "Unauthorized", "unauthorized\n", "text/plain", "WWW-Authenticate: Basic realm=\"zvonok\"\r\n");
    } else {
        // The path: percent-decoded UTF-8 segments, none of them empty, "." or "..", no "\" or control bytes.
        QByteArray path = target;
        // The query is cut off before decoding, so an encoded "%3F" remains part of the file name.
        if (const qsizetype q = path.indexOf('?'); q >= 0)
            path.truncate(q);
        const QString decoded = QString::fromUtf8(QByteArray::fromPercentEncoding(path));
        // Splitting follows decoding, so "%2e%2e" is seen as ".." and "%2F" as a separator.
        // "/menu/a.ini" gives "menu" and "a.ini"; "/" gives one empty segment and ends as 404.
        const QStringList segments = decoded.mid(1).split(QLatin1Char('/'));
        bool ok = decoded.startsWith(QLatin1Char('/'));
        for (const QString &seg : segments) {
            if (seg.isEmpty() || seg == QLatin1String(".") || seg == QLatin1String("..") || seg.contains(QLatin1Char('\\')))
                ok = false;
            for (QChar c : seg)
                if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QChar::ReplacementCharacter)
                    ok = false;
        }
        const QFileInfo file(QDir(rootCanonical_).filePath(segments.join(QLatin1Char('/'))));
        // Empty if the file does not exist. The prefix test includes the trailing "/", so with the
        // root "/srv/z" a path under "/srv/zz" does not pass.
        const QString canonical = file.canonicalFilePath();
        // A symbolic link may point only at a file inside the folder.
        if (!ok || canonical.isEmpty() || !canonical.startsWith(rootCanonical_ + QLatin1Char('/')) || !file.isFile()
            || file.size() > kMaxFileBytes) {
            done(404, "Not Found", "not found\n");
        } else {
            QFile f(canonical);
            if (!f.open(QIODevice::ReadOnly)) {
                done(403, "Forbidden", "forbidden\n");
            } else {
                // The scheme files are stored as they are (Windows-1251): no charset is declared.
                const bool page = segments.first() == QLatin1String("raspisanie") || segments.first() == QLatin1String("menu");
                done(200, "OK", f.read(kMaxFileBytes), page ? "text/html" : "text/plain");
            }
        }
    }
    log(QStringLiteral("%1 %2 %3 %4 %5")
            .arg(QDateTime::currentDateTime().toString(Qt::ISODate), peer, printable(request.value(0)), printable(target))
            .arg(status));
    return out;
}

} // namespace zv
