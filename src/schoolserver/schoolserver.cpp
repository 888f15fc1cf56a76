#include "schoolserver/schoolserver.h"

#include "schoolserver/statuspage.h"

#include "core/logging.h"

#include "link/serverproto.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace zv {

namespace {
QByteArray credentialHash(const QByteArray &userColonPassword)
{
    return QCryptographicHash::hash(userColonPassword, QCryptographicHash::Sha256);
}

// Compares two equal-length hashes in time independent of where they differ.
bool sameHash(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= uchar(a[i]) ^ uchar(b[i]);
    return diff == 0;
}

QByteArray responseHead(int status, const char *reason, const QByteArray &type, qint64 contentLength,
                        const QByteArray &extra = {})
{
    QByteArray r = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    // The classrooms set their clocks' offset by it.
    r += "Date: "
         + QLocale::c()
               .toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"))
               .toLatin1()
         + "\r\n";
    if (!type.isEmpty())
        r += "Content-Type: " + type + "\r\n";
    r += extra;
    r += "Content-Length: " + QByteArray::number(contentLength) + "\r\nConnection: close\r\n\r\n";
    return r;
}

QByteArray response(int status, const char *reason, const QByteArray &type, const QByteArray &body,
                    const QByteArray &extra = {})
{
    return responseHead(status, reason, type, body.size(), extra) + body;
}

// A request line for the log as received: printable ASCII as it is, every other byte (and "\")
// as \xNN, so neither a terminal nor a reader of the log is misled.
QString escapedForLog(const QByteArray &b)
{
    constexpr qsizetype kMaxLoggedBytes = 300;
    QString s;
    for (char c : b.left(kMaxLoggedBytes)) {
        const uchar u = uchar(c);
        if (u >= 0x20 && u < 0x7f && c != '\\')
            s += QLatin1Char(c);
        else
            s += QLatin1String("\\x") + QString::number(u, 16).rightJustified(2, QLatin1Char('0'));
    }
    if (b.size() > kMaxLoggedBytes)
        s += QLatin1String("...");
    return s;
}

// The first line of a request head, without its line end.
QByteArray requestLine(const QByteArray &head)
{
    const qsizetype end = head.indexOf('\n');
    QByteArray line = end < 0 ? head : head.left(end);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// The peer's address, IPv4 ones without their IPv6 dress.
QString peerText(const QTcpSocket *s)
{
    bool v4 = false;
    const quint32 ip4 = s->peerAddress().toIPv4Address(&v4);
    return v4 ? QHostAddress(ip4).toString() : s->peerAddress().toString();
}

void drop(QTcpSocket *s)
{
    s->abort();
    s->deleteLater();
}
} // namespace

SchoolServer::SchoolServer(QObject *parent) : QObject(parent)
{
    log = [](const QString &line) {
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
        std::fflush(stderr);
    };
    clock_.start();
    roomTimer_.setSingleShot(true);
    connect(&roomTimer_, &QTimer::timeout, this, &SchoolServer::acceptPending);
    for (QTcpServer *server : {&tcp_, &http_}) {
        server->setListenBacklogSize(kListenBacklog);
        connect(server, &QTcpServer::newConnection, this, &SchoolServer::acceptPending);
    }
}

SchoolServer::~SchoolServer()
{
    // The listeners delete their connections while this object is going: its handlers must not run then.
    for (QTcpServer *server : {&tcp_, &http_}) {
        server->close();
        for (QTcpSocket *s : server->findChildren<QTcpSocket *>(Qt::FindDirectChildrenOnly))
            s->disconnect(this);
    }
}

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
    if (o.user.contains(QLatin1Char(':')))
        return QStringLiteral("the user name may not hold ':'");
    if (!o.stateDir.isEmpty() && (!QFileInfo(o.stateDir).isDir() || !QFileInfo(o.stateDir).isWritable()))
        return QStringLiteral("the state folder '%1' does not exist or cannot be written").arg(o.stateDir);
    return {};
}

QString SchoolServer::boardFile(const QString &stateDir)
{
    return QDir(stateDir).filePath(QStringLiteral("classrooms.json"));
}

QString SchoolServer::listen(const Options &o)
{
    if (const QString err = check(o); !err.isEmpty())
        return err;
    o_ = o;
    rootCanonical_ = QFileInfo(o.root).canonicalFilePath();
    expectedHash_ = credentialHash((o.user + QLatin1Char(':') + o.password).toLatin1());
    board_.log = [this](const QString &line) { logLine(QStringLiteral("-"), line); };
    if (!o.stateDir.isEmpty())
        if (const QString problem = board_.open(boardFile(o.stateDir)); !problem.isEmpty())
            logLine(QStringLiteral("-"), QStringLiteral("the board of classrooms starts empty: ") + problem);
    if (!http_.listen(o.address, o.httpPort))
        return QStringLiteral("cannot listen on HTTP port %1: %2").arg(o.httpPort).arg(http_.errorString());
    if (!tcp_.listen(o.address, o.tcpPort)) {
        http_.close();
        return QStringLiteral("cannot listen on TCP port %1: %2").arg(o.tcpPort).arg(tcp_.errorString());
    }
    // The account is never logged.
    qCInfo(lcServer).noquote() << "serving" << o.root << "on TCP port" << tcp_.serverPort() << "and HTTP port" << http_.serverPort();
    return {};
}

void SchoolServer::acceptPending()
{
    // The listeners take turns, also from one pass to the next, so that a flood on one port does not
    // take every slot that frees.
    QTcpServer *const listeners[] = {&tcp_, &http_};
    for (int idle = 0; idle < 2;) {
        QTcpServer *server = listeners[turn_];
        turn_ = 1 - turn_;
        if (!server->hasPendingConnections() || (open_ >= kMaxConnections && !makeRoom())) {
            ++idle;
            continue;
        }
        idle = 0;
        QTcpSocket *s = server->nextPendingConnection();
        const QString peer = peerText(s);
        int &fromPeer = openPerAddress_[peer];
        if (fromPeer >= kMaxConnectionsPerAddress) {
            refuse(s, peer);
            continue;
        }
        ++fromPeer;
        ++open_;
        heads_.insert(s, clock_.elapsed());
        connect(s, &QObject::destroyed, this, [this, s, peer] {
            heads_.remove(s);
            release(peer);
            acceptPending();
        });
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        // One deadline for the whole greeting or request head, from accept: a byte now and then
        // does not hold a connection. Once answered, the same timer drops a client that stops taking it.
        auto *deadline = new QTimer(s);
        deadline->setObjectName(QStringLiteral("deadline"));
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, s, [s] { drop(s); });
        deadline->start(o_.requestDeadlineMs);
        if (server == &tcp_)
            serveGreeting(s, peer);
        else
            serveHttp(s, peer);
    }
    // Over the limit, connections wait in the listeners' queues (a QTcpServer takes up to 30 from the
    // listen backlog) rather than being closed unanswered, until a slot frees or the request that
    // has been coming in longest passes the grace. Both queues stay filled, so that slots freed one
    // by one still go to both listeners in turn.
    if (open_ >= kMaxConnections && !heads_.isEmpty()
        && (tcp_.hasPendingConnections() || http_.hasPendingConnections())) {
        const qint64 oldest = *std::min_element(heads_.cbegin(), heads_.cend());
        roomTimer_.start(int(std::max<qint64>(0, oldest + kFullHeadGraceMs - clock_.elapsed())));
    } else {
        roomTimer_.stop();
    }
}

bool SchoolServer::makeRoom()
{
    const auto oldest = std::min_element(heads_.cbegin(), heads_.cend());
    const qint64 now = clock_.elapsed();
    if (oldest == heads_.cend() || now - *oldest < kFullHeadGraceMs)
        return false;
    QTcpSocket *s = oldest.key();
    const QString peer = peerText(s);
    const qint64 waitedMs = now - *oldest;
    // Its slot is free now, not when the socket goes.
    heads_.erase(oldest);
    disconnect(s, &QObject::destroyed, this, nullptr);
    release(peer);
    drop(s);
    if (roomMadeLoggedAt_ < 0 || now - roomMadeLoggedAt_ >= 60000) {
        roomMadeLoggedAt_ = now;
        logLine(peer, QStringLiteral("dropped: all %1 connections were taken and its request had not come in after "
                                     "%2 ms (further such drops within a minute are not logged)")
                          .arg(kMaxConnections)
                          .arg(waitedMs));
    }
    return true;
}

void SchoolServer::release(const QString &peer)
{
    --open_;
    if (--openPerAddress_[peer] <= 0)
        openPerAddress_.remove(peer);
}

void SchoolServer::refuse(QTcpSocket *s, const QString &address)
{
    drop(s);
    const qint64 now = clock_.elapsed();
    const auto last = refusalLoggedAt_.constFind(address);
    if (last != refusalLoggedAt_.cend() && now - *last < 60000)
        return;
    refusalLoggedAt_.removeIf([now](const auto &it) { return now - it.value() >= 60000; });
    refusalLoggedAt_.insert(address, now);
    logLine(address, QStringLiteral("refused: %1 connections from this address are open (further refusals "
                                    "within a minute are not logged)")
                         .arg(kMaxConnectionsPerAddress));
}

// Switches a connection's deadline from "request in" to "answer taken": it runs while the
// client takes nothing of the answer.
void SchoolServer::answering(QTcpSocket *s)
{
    heads_.remove(s);
    auto *deadline = s->findChild<QTimer *>(QStringLiteral("deadline"), Qt::FindDirectChildrenOnly);
    const int stallMs = o_.stallMs;
    deadline->start(stallMs);
    QObject::connect(s, &QTcpSocket::bytesWritten, deadline, [deadline, stallMs] { deadline->start(stallMs); });
}

namespace {
// The body a request head announces: none but for a POST, whose Content-Length must be given
// (no chunks) and at most a report's cap.
struct BodyLength {
    qsizetype bytes = 0;
    int refusal = 0;   // 411 or 413
};
BodyLength bodyLength(const QByteArray &head)
{
    if (!head.startsWith("POST "))
        return {};
    std::optional<qint64> length;
    for (const QByteArray &line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (colon > 0 && name == "transfer-encoding")
            return {0, 411};
        if (colon > 0 && name == "content-length") {
            bool ok = !value.isEmpty() && std::all_of(value.cbegin(), value.cend(), [](char c) { return c >= '0' && c <= '9'; });
            const qint64 n = value.left(18).toLongLong();
            if (!ok || (length && *length != n))
                return {0, 411};
            length = value.size() > 18 ? kMaxReportBytes + 1 : n;
        }
    }
    if (!length)
        return {0, 411};
    if (*length > kMaxReportBytes)
        return {0, 413};
    return {qsizetype(*length), 0};
}

// Runs `onData` on every arrival, and now if bytes came while the connection waited in the
// listener's queue (their readyRead went to no one).
template<typename Handler>
void whenData(QTcpSocket *s, const Handler &onData)
{
    QObject::connect(s, &QTcpSocket::readyRead, s, onData);
    if (s->bytesAvailable() > 0)
        onData();
}
} // namespace

void SchoolServer::serveGreeting(QTcpSocket *s, const QString &peer)
{
    s->setReadBufferSize(kMaxGreetingBytes);
    const auto onData = [this, s, peer] {
        if (s->state() != QAbstractSocket::ConnectedState) {
            s->readAll();
            return;
        }
        while (s->canReadLine()) {
            if (s->readLine(kMaxGreetingBytes).trimmed() == greeting().trimmed()) {
                answering(s);
                s->write(buildReply(http_.serverPort(), o_.user, o_.password));
                s->disconnectFromHost();   // a classroom reads the reply after the close as well
                logLine(peer, QStringLiteral("greeting answered"));
                return;
            }
        }
        if (s->bytesAvailable() >= kMaxGreetingBytes)
            drop(s);   // no line end within the limit
    };
    whenData(s, onData);
}

void SchoolServer::serveHttp(QTcpSocket *s, const QString &peer)
{
    // A request head, and the body of a report after it.
    constexpr qsizetype kMaxBytes = kMaxRequestBytes + 4 + kMaxReportBytes;
    s->setReadBufferSize(kMaxBytes + 1);
    auto buffer = std::make_shared<QByteArray>();
    const auto onData = [this, s, buffer, peer] {
        if (s->property("answered").toBool()) {
            s->readAll();
            return;
        }
        *buffer += s->read(kMaxBytes + 1 - buffer->size());
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        Answer out;
        const auto refuse = [&](int status, const char *reason, const QByteArray &body) {
            out.head = response(status, reason, "text/plain", body);
            logLine(peer, escapedForLog(requestLine(*buffer)) + QLatin1Char(' ') + QString::number(status));
        };
        if (end > kMaxRequestBytes || (end < 0 && buffer->size() > kMaxRequestBytes)) {
            refuse(431, "Request Header Fields Too Large", "request too large\n");
        } else if (end < 0) {
            return;
        } else if (const BodyLength length = bodyLength(buffer->left(end)); length.refusal) {
            refuse(length.refusal, length.refusal == 413 ? "Content Too Large" : "Length Required",
                   length.refusal == 413 ? "report too large\n" : "length required\n");
        } else if (buffer->size() < end + 4 + length.bytes) {
            return;   // the body is still coming, within the request's deadline
        } else {
            out = answer(buffer->left(end), buffer->mid(end + 4, length.bytes), peer);
        }
        buffer->clear();
        s->setProperty("answered", true);
        answering(s);
        s->write(out.head);
        if (out.file)
            sendFile(s, out.file.release(), out.fileBytes);
        else
            s->disconnectFromHost();
    };
    whenData(s, onData);
}

void SchoolServer::sendFile(QTcpSocket *s, QFile *file, qint64 bytes)
{
    file->setParent(s);
    auto left = std::make_shared<qint64>(bytes);
    // Only a few pieces wait in the socket at a time: a client that reads slowly or not at all
    // holds a small buffer, never the whole file.
    const auto refill = [s, file, left] {
        constexpr qint64 kPiece = 16 * 1024;
        while (*left > 0 && s->bytesToWrite() < kSendWatermark) {
            const QByteArray piece = file->read(qMin(kPiece, *left));
            if (piece.isEmpty()) {
                drop(s);   // the file shrank or went unreadable: the client sees a short answer
                return;
            }
            *left -= piece.size();
            s->write(piece);
        }
        if (*left == 0 && s->state() == QAbstractSocket::ConnectedState)
            s->disconnectFromHost();
    };
    connect(s, &QTcpSocket::bytesWritten, file, refill);
    refill();
}

bool SchoolServer::authorised(const QByteArray &header) const
{
    const QByteArray v = header.trimmed();
    if (!v.startsWith("Basic "))
        return false;
    const auto decoded = QByteArray::fromBase64Encoding(v.mid(6).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded && sameHash(credentialHash(*decoded), expectedHash_);
}

SchoolServer::Answer SchoolServer::answer(const QByteArray &head, const QByteArray &body, const QString &peer)
{
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> request = lines.first().trimmed().split(' ');
    QByteArray authorization;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0 && lines[i].left(colon).trimmed().toLower() == "authorization")
            authorization = lines[i].mid(colon + 1);
    }
    const QByteArray target = request.size() == 3 ? request[1] : QByteArray();
    Answer out;
    int status = 0;
    const auto done = [&](int st, const char *reason, const QByteArray &body, const QByteArray &type = "text/plain",
                          const QByteArray &extra = {}) {
        status = st;
        out.head = response(st, reason, type, body, extra);
    };

    const QByteArray targetPath = target.contains('?') ? target.left(target.indexOf('?')) : target;
    if (request.size() != 3 || !request[2].startsWith("HTTP/1.")) {
        done(400, "Bad Request", "bad request\n");
    } else if (request[0] == "GET" && targetPath == "/health") {
        // For the service manager: no credentials, nothing told.
        done(200, "OK", "ok\n");
    } else if (request[0] != "GET" && !(request[0] == "POST" && targetPath == "/status")) {
        done(405, "Method Not Allowed", "only GET\n", "text/plain", "Allow: GET\r\n");
    } else if (!authorised(authorization)) {
        done(401, "Unauthorized", "unauthorized\n", "text/plain", "WWW-Authenticate: Basic realm=\"zvonok\"\r\n");
    } else if (const std::optional<QByteArray> board = boardAnswer(request[0], targetPath, body, peer, status)) {
        out.head = *board;
    } else {
        // The path: percent-decoded UTF-8 segments, none of them empty, "." or "..", no "\" or control bytes.
        QByteArray path = target;
        if (const qsizetype q = path.indexOf('?'); q >= 0)
            path.truncate(q);
        const QString decoded = QString::fromUtf8(QByteArray::fromPercentEncoding(path));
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
        const QString canonical = file.canonicalFilePath();
        // A symbolic link may point only at a file inside the folder.
        if (!ok || canonical.isEmpty() || !canonical.startsWith(rootCanonical_ + QLatin1Char('/')) || !file.isFile()
            || file.size() > kMaxFileBytes) {
            done(404, "Not Found", "not found\n");
        } else {
            auto f = std::make_unique<QFile>(canonical);
            if (!f->open(QIODevice::ReadOnly)) {
                done(403, "Forbidden", "forbidden\n");
            } else {
                // The scheme files are stored as they are (Windows-1251): no charset is declared.
                const bool page = segments.first() == QLatin1String("raspisanie") || segments.first() == QLatin1String("menu");
                status = 200;
                out.fileBytes = f->size();
                out.head = responseHead(200, "OK", page ? "text/html" : "text/plain", out.fileBytes);
                out.file = std::move(f);
            }
        }
    }
    // Method and target as received (the version adds nothing); a malformed line whole.
    const QByteArray line = requestLine(head);
    logLine(peer, escapedForLog(request.size() == 3 ? line.left(line.lastIndexOf(' ')) : line) + QLatin1Char(' ')
                      + QString::number(status));
    return out;
}

std::optional<QByteArray> SchoolServer::boardAnswer(const QByteArray &method, const QByteArray &path,
                                                    const QByteArray &body, const QString &peer, int &status)
{
    // The page carries what the classrooms sent: escaped, and nothing from elsewhere may run in it.
    const QByteArray page = "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n"
                            "Content-Security-Policy: default-src 'none'; script-src 'self'; style-src 'unsafe-inline'\r\n";
    const QDateTime now = board_.clock();
    if (method == "POST") {
        QString why;
        const std::optional<StatusReport> report = parseStatusReport(body, &why);
        if (!report) {
            status = 400;
            return response(400, "Bad Request", "text/plain", why.toUtf8() + '\n');
        }
        board_.take(*report, peer);
        status = 200;
        return response(200, "OK", "text/plain", "taken\n");
    }
    if (path == "/status") {
        status = 200;
        return response(200, "OK", "text/html; charset=utf-8", statusPageHtml(board_.entries(), now), page);
    }
    if (path == "/status.js") {
        status = 200;
        return response(200, "OK", "text/javascript; charset=utf-8", statusPageScript(), page);
    }
    if (path == "/status.json") {
        status = 200;
        return response(200, "OK", "application/json", statusJson(board_.entries(), now), page);
    }
    return {};
}

void SchoolServer::logLine(const QString &peer, const QString &text)
{
    log(QDateTime::currentDateTime().toString(Qt::ISODate) + QLatin1Char(' ') + peer + QLatin1Char(' ') + text);
}

QString SchoolServer::passwordFileProblem(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("the password file %1 does not exist").arg(path);
    // A FIFO would hold the start until someone writes to it, a device would never end.
    if (!info.isFile())
        return QStringLiteral("the password file %1 is not a regular file").arg(path);
    if (info.permissions() & (QFile::ReadOther | QFile::WriteOther))
        return QStringLiteral("the password file %1 can be read or changed by other users of this computer; "
                              "allow only its owner: chmod 600 %1 (or chmod 640 %1 to let the server's group read it)")
            .arg(path);
    if (info.permissions() & QFile::WriteGroup)
        return QStringLiteral("the password file %1 can be changed by the members of its group; allow only its "
                              "owner to change it: chmod 600 %1 (or chmod 640 %1 to let the group read it)")
            .arg(path);
    // Whoever owns the file can change it, and so the password of a server running as root.
    if (::geteuid() == 0 && info.ownerId() != 0)
        return QStringLiteral("the password file %1 belongs to the user %2, who could change it, while the server "
                              "runs as root; give it to root: chown root %1")
            .arg(path, info.owner().isEmpty() ? QString::number(info.ownerId()) : info.owner());
    return {};
}

} // namespace zv
