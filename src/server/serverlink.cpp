/*
 * Drives the exchange with the school server from timer, socket and reply callbacks, so no call
 * waits for the network. ServerConekt() connects, connected() sends the greeting, Timer1 polls for
 * the reply, and a parsed reply starts get() for the list; listDone() stores it and queues its
 * names, which nextScheme() downloads one by one until finishList() reports. Timer2 starts the
 * next round, after refreshMs once a connection was made or after retryMs when one failed.
 * hasList_ and fresh_ decide how a failure is told, and generation_ silences requests given up
 * midway.
 */
#include "server/serverlink.h"

#include "engine/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace zv {

ServerLink::ServerLink(const QString &programDir, QObject *parent)
    : QObject(parent), folder_(QDir(programDir).filePath(QStringLiteral("server")))
{
    // The school's own network: no proxy from the environment, and no reply may fill memory.
    sock_.setProxy(QNetworkProxy::NoProxy);
    // One byte more than the limit, so that bytesAvailable() can exceed kMaxReplyBytes and
    // Timer1Timer() can tell an overlong reply from one that just fits.
    sock_.setReadBufferSize(kMaxReplyBytes + 1);
    nam_.setProxy(QNetworkProxy::NoProxy);
    // A redirect is not followed; its 3xx status then fails the 200 to 299 test in get().
    nam_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    connectTimer_.setSingleShot(true);
    transferTimer_.setSingleShot(true);
    connect(&sock_, &QTcpSocket::connected, this, &ServerLink::connected);
    connect(&sock_, &QTcpSocket::errorOccurred, this, [this] {
        // Socket errors matter only while connecting. Later ones, such as the server closing the
        // connection, are left to Timer1Timer(), which first takes what is still unread.
        if (connectTimer_.isActive())
            connectFailed();
    });
    connect(&connectTimer_, &QTimer::timeout, this, &ServerLink::connectFailed);
    connect(&Timer1, &QTimer::timeout, this, &ServerLink::Timer1Timer);
    connect(&Timer2, &QTimer::timeout, this, &ServerLink::Timer2Timer);
    connect(&transferTimer_, &QTimer::timeout, this, [this] {
        if (!current_)
            return;
        // The reason is set before abort(), because abort() emits finished() and the handler in
        // get() reads it there.
        current_->setProperty("why", QStringLiteral("сервер не ответил за %1 с").arg(timing_.transferMs / 1000.0));
        current_->abort();
    });
}

void ServerLink::start(const QString &ip, const QString &port)
{
    stop();
    ip_ = ip;
    port_ = port;
    ServerConekt();
}

// Forgets the list and the refused names already told, so the next start() announces a stored copy
// and those names again. reply_ is kept, so credentials() still returns the last ones.
void ServerLink::stop()
{
    Timer2.stop();
    abortDownload();
    TCPDis();
    hasList_ = false;
    fresh_ = false;
    toldRefused_.clear();
    setState(State::Idle);
}

void ServerLink::setState(State s)
{
    if (state_ == s)
        return;
    state_ = s;
    emit stateChanged(s);
}

void ServerLink::ServerConekt()
{
    if (ip_.isEmpty() || port_.isEmpty()) {
        emit noServerData();
        return;
    }
    // A server that accepted the greeting but has not replied may still be connected when Timer2
    // fires; it is greeted again on the same connection.
    if (sock_.state() == QAbstractSocket::ConnectedState) {
        connected();
        return;
    }
    const std::optional<qint64> port = wholeNumber(port_);
    // A port such as "70000" or "abc" takes the same path as a server that does not answer: stored
    // copy, then a retry.
    if (!port || *port < 1 || *port > 65535) {
        connectFailed();
        return;
    }
    sock_.abort();
    // Started before connectToHost(), since the error handler ignores errors while this timer is
    // not running.
    connectTimer_.start(timing_.connectMs);
    sock_.connectToHost(ip_, quint16(*port));
}

void ServerLink::connected()
{
    connectTimer_.stop();
    Timer2.start(timing_.refreshMs);
    if (!Timer1.isActive())
        Timer1.start(timing_.pollMs);
    // Set before sending: soobsen() moves on to RefreshWait if the write fails, and that must be
    // the last word.
    setState(State::AwaitingReply);
    soobsen(greeting());
}

void ServerLink::connectFailed()
{
    // Stopped first, so a socket error arriving from here on is not counted as a second failure.
    connectTimer_.stop();
    sock_.abort();
    if (!hasList_ && !useStoredCopy())
        emit waiting();
    Timer2.start(timing_.retryMs);
    setState(State::Retrying);
}

void ServerLink::soobsen(const QByteArray &line)
{
    // A short write counts as failure too. Timer2 already runs from connected(), so the next
    // attempt comes with the refresh.
    if (sock_.state() != QAbstractSocket::ConnectedState || sock_.write(line) != line.size()) {
        TCPDis();
        setState(State::RefreshWait);
    }
}

// Leaves Timer2 running, so the next round still comes. abort() discards unread input, so a reply
// must be read before this call.
void ServerLink::TCPDis()
{
    Timer1.stop();
    connectTimer_.stop();
    sock_.abort();
}

void ServerLink::Timer1Timer()
{
    // Data still unread counts as connected, so a server that closes right after its reply is served.
    if (sock_.state() != QAbstractSocket::ConnectedState && sock_.bytesAvailable() == 0) {
        TCPDis();
        setState(State::RefreshWait);
        return;
    }
    if (sock_.bytesAvailable() > kMaxReplyBytes) {
        TCPDis();
        setState(State::RefreshWait);
        emit problem(QStringLiteral("Ответ сервера длиннее %1 КиБ и не принят").arg(kMaxReplyBytes / 1024));
        return;
    }
    const QByteArray text = sock_.readAll();
    const std::optional<ServerReply> r = parseReply(text);
    // Nothing received yet, or text without the reply's prefix: what was read is dropped and
    // polling goes on.
    if (!r)
        return;
    reply_ = *r;
    TCPDis();
    setState(State::RefreshWait);
    abortDownload();
    refused_.clear();
    writeErrors_.clear();
    get(listUrl(ip_, reply_.portHttp).toLatin1(),
        [this](bool ok, const QByteArray &body, const QByteArray &type, const QString &why) { listDone(ok, body, type, why); });
}

void ServerLink::Timer2Timer()
{
    // A download still running finishes first; its own time-out bounds it.
    if (downloading())
        return;
    // Emitted before connecting, because ServerConekt() can fail at once and announce a stored
    // copy. Timer2 is not single-shot, so a tick skipped above comes again after its interval.
    emit refreshing();
    ServerConekt();
}

// Starts one request and calls done once with the body or a reason, or not at all if
// abortDownload() ran meanwhile. reply_ must hold the credentials by now.
void ServerLink::get(const QByteArray &url, Done done)
{
    QNetworkRequest req(QUrl::fromEncoded(url, QUrl::StrictMode));
    req.setRawHeader("Authorization",
                     "Basic " + (reply_.user + QLatin1Char(':') + reply_.password).toLatin1().toBase64());
    req.setRawHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    req.setRawHeader("User-Agent", "Mozilla/3.0 (compatible; Indy Library)");
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply *reply = nam_.get(req);
    reply->setReadBufferSize(0);
    current_ = reply;
    transferTimer_.start(timing_.transferMs);
    // Shared by the readyRead and finished handlers, which both run after this function has
    // returned.
    auto body = std::make_shared<QByteArray>();
    const auto tooBig = [reply] {
        reply->setProperty("why", QStringLiteral("больше %1 МиБ").arg(kMaxBodyBytes / (1024 * 1024)));
        reply->abort();
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, tooBig] {
        // Refuses by the declared length before the body arrives. Without that header the value is
        // 0, and the count in readyRead sets the limit.
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > kMaxBodyBytes)
            tooBig();
    });
    connect(reply, &QNetworkReply::readyRead, this, [reply, body, tooBig] {
        if (body->size() + reply->bytesAvailable() > kMaxBodyBytes)
            tooBig();
        else
            *body += reply->readAll();
    });
    const quint64 gen = generation_;
    connect(reply, &QNetworkReply::finished, this, [this, reply, body, done, gen] {
        reply->deleteLater();
        // Cleared before done runs, because done may start the next request, which sets current_
        // and the timer anew.
        if (current_ == reply) {
            current_ = nullptr;
            transferTimer_.stop();
        }
        if (gen != generation_)
            return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The reason stored by the time-out or size check comes before Qt's own text, which would
        // only say the operation was cancelled.
        QString why = reply->property("why").toString();
        if (why.isEmpty() && reply->error() != QNetworkReply::NoError)
            why = reply->errorString();
        if (why.isEmpty() && (status < 200 || status > 299))
            why = QStringLiteral("ответ HTTP %1").arg(status);
        if (!why.isEmpty()) {
            done(false, {}, {}, why);
            return;
        }
        if (reply->bytesAvailable() > 0)
            *body += reply->readAll();
        done(true, *body, reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), {});
    });
}

void ServerLink::abortDownload()
{
    ++generation_;   // the aborted request's own report is dropped
    pending_.clear();
    transferTimer_.stop();
    if (QNetworkReply *r = current_) {
        // Cleared before abort(), so downloading() is already false when finished() is emitted
        // from within it.
        current_ = nullptr;
        r->abort();
    }
}

void ServerLink::listDone(bool ok, const QByteArray &body, const QByteArray &contentType, const QString &why)
{
    if (!ok) {
        listFailed(why);
        return;
    }
    const ListNames list = screenList(storedBytes(body, contentType));
    // The screened list is stored before any scheme is fetched. If that fails, no scheme is
    // requested and the files in the folder stay as they were.
    const QString err = writeFileAtomically(QDir(folder_).filePath(QStringLiteral("spisok.ini")), list.stored);
    if (!err.isEmpty()) {
        emit problem(err + QStringLiteral("\nОстается прежняя копия списка."));
        if (!hasList_)
            listFailed(err);
        return;
    }
    refused_ = list.refused;
    pending_ = list.accepted;
    hasList_ = !list.accepted.isEmpty();
    fresh_ = true;
    nextScheme();
}

void ServerLink::nextScheme()
{
    // Each finished request calls this again, so the queue empties one request at a time; an empty
    // list goes straight to finishList().
    if (pending_.isEmpty()) {
        finishList();
        return;
    }
    const QString name = pending_.takeFirst();
    get(schemeUrl(ip_, reply_.portHttp, name),
        [this, name](bool ok, const QByteArray &body, const QByteArray &type, const QString &) {
            // A scheme that cannot be downloaded is skipped; a copy stored earlier stays in use.
            if (ok) {
                // The name can serve as a file name because screenList() accepted it. A failed
                // write is noted and the remaining schemes still follow.
                const QString err =
                    writeFileAtomically(QDir(folder_).filePath(name + QStringLiteral(".ini")), storedBytes(body, type));
                if (!err.isEmpty())
                    writeErrors_ << err;
            }
            nextScheme();
        });
}

void ServerLink::finishList()
{
    emit listStored(refused_);
    QStringList notes;
    // Refused names are told once per start of the link, not at every refresh.
    if (!refused_.isEmpty() && refused_ != toldRefused_)
        notes << QStringLiteral("Схемы сервера с недопустимыми именами не загружены:\n") + refused_.join(QLatin1Char('\n'));
    if (!writeErrors_.isEmpty())
        notes << writeErrors_.join(QLatin1Char('\n')) + QStringLiteral("\nОстаются прежние копии этих схем.");
    // Updated even when nothing is refused, so a name that was corrected and later goes bad again
    // is told again.
    toldRefused_ = refused_;
    if (!notes.isEmpty())
        emit problem(notes.join(QStringLiteral("\n\n")));
}

// With a list from the server the refresh interval stands. With a stored copy, or no list at all,
// the next attempt comes after retryMs.
void ServerLink::listFailed(const QString &why)
{
    if (hasList_) {
        // The schemes already loaded keep ringing.
        emit refreshFailed(QStringLiteral("Список звонков не загружен с сервера: ") + why);
        if (fresh_)
            return;   // the next refresh comes with the refresh timer
    } else if (!useStoredCopy()) {
        emit listMissing();
    }
    Timer2.start(timing_.retryMs);
    setState(State::Retrying);
}

bool ServerLink::useStoredCopy()
{
    if (hasList_)
        return true;
    const QString path = QDir(folder_).filePath(QStringLiteral("spisok.ini"));
    const QFileInfo info(path);
    // The size is checked before reading, so an oversized file is not loaded into memory.
    if (!info.isFile() || info.size() > kMaxBodyBytes)
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The file may have changed since it was written, so its names are screened again; a list
    // without an acceptable name does not count as a copy.
    if (screenList(f.readAll()).accepted.isEmpty())
        return false;
    hasList_ = true;
    fresh_ = false;
    emit storedCopyInUse(info.lastModified());
    return true;
}

} // namespace zv
