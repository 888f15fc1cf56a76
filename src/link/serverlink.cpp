#include "link/serverlink.h"

#include "core/daysoff.h"
#include "core/settingsfile.h"
#include "core/textfile.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkProxy>

namespace zv {

namespace {
constexpr Source kSource = Source::Server;   // the source this link fills
} // namespace

ServerLink::ServerLink(const QString &programDir, QObject *parent)
    : QObject(parent), paths_(programDir)
{
    // The school's own network: no proxy from the environment, and no reply may fill memory.
    sock_.setProxy(QNetworkProxy::NoProxy);
    sock_.setReadBufferSize(kMaxReplyBytes + 1);
    connectTimer_.setSingleShot(true);
    replyTimer_.setSingleShot(true);
    connect(&sock_, &QTcpSocket::connected, this, &ServerLink::connected);
    connect(&sock_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        if (connectTimer_.isActive())
            exchangeFailed(e == QAbstractSocket::ConnectionRefusedError ? LinkTrouble::Refused : LinkTrouble::Unreachable);
    });
    connect(&connectTimer_, &QTimer::timeout, this, [this] { exchangeFailed(LinkTrouble::Unreachable); });
    // A server that takes the connection and never answers is as good as no server.
    connect(&replyTimer_, &QTimer::timeout, this, [this] { exchangeFailed(LinkTrouble::Unreachable); });
    connect(&replyPollTimer_, &QTimer::timeout, this, &ServerLink::pollReply);
    connect(&exchangeTimer_, &QTimer::timeout, this, &ServerLink::onExchangeDue);
    connect(&fetch_, &PageFetch::finished, this, &ServerLink::fetched);
}

void ServerLink::start(const QString &ip, const QString &port, bool keepList)
{
    const bool keep = keepList && hasList_;
    stop();
    hasList_ = keep;
    fresh_ = keep;
    ip_ = ip;
    port_ = port;
    if (ip_.isEmpty() || port_.isEmpty()) {
        emit noServerData();
        return;
    }
    if (!hasList_)
        loadStoredCopy();
    connectToServer();
}

void ServerLink::stop()
{
    exchangeTimer_.stop();
    abortDownload();
    closeConnection();
    hasList_ = false;
    fresh_ = false;
    toldRefused_.clear();
    toldDaysOffRefusal_.clear();
    setState(State::Idle);
}

void ServerLink::setState(State s)
{
    if (state_ == s)
        return;
    state_ = s;
    emit stateChanged(s);
}

void ServerLink::connectToServer()
{
    if (ip_.isEmpty() || port_.isEmpty()) {
        emit noServerData();
        return;
    }
    const std::optional<qint64> port = wholeNumber(port_);
    if (!port || *port < 1 || *port > 65535) {
        exchangeFailed(LinkTrouble::Unreachable);
        return;
    }
    // Each exchange on a fresh connection: a reply is read from its first byte.
    closeConnection();
    connectTimer_.start(timing_.connectMs);
    sock_.connectToHost(ip_, quint16(*port));
}

void ServerLink::connected()
{
    connectTimer_.stop();
    exchangeTimer_.start(timing_.refreshMs);
    received_.clear();
    replyPollTimer_.start(timing_.pollMs);
    replyTimer_.start(timing_.replyMs);
    setState(State::AwaitingReply);
    sendLine(greeting());
}

void ServerLink::exchangeFailed(LinkTrouble why)
{
    closeConnection();
    if (!hasList_ && !loadStoredCopy()) {
        emit waiting();
    } else if (!fresh_) {
        emit storedCopyInUse(storedWhen_);
    } else {
        emit trouble(why, troubleText(why, ip_ + QLatin1Char(':') + port_));
    }
    exchangeTimer_.start(timing_.retryMs);
    setState(State::Retrying);
}

void ServerLink::sendLine(const QByteArray &line)
{
    if (sock_.state() != QAbstractSocket::ConnectedState || sock_.write(line) != line.size()) {
        closeConnection();
        setState(State::RefreshWait);
    }
}

void ServerLink::closeConnection()
{
    replyPollTimer_.stop();
    connectTimer_.stop();
    replyTimer_.stop();
    sock_.abort();
}

void ServerLink::pollReply()
{
    // Data still unread counts as connected, so a server that closes right after its reply is served.
    if (sock_.state() != QAbstractSocket::ConnectedState && sock_.bytesAvailable() == 0) {
        closeConnection();
        setState(State::RefreshWait);
        return;
    }
    received_ += sock_.read(kMaxReplyBytes + 1 - received_.size());
    if (received_.size() > kMaxReplyBytes) {
        closeConnection();
        setState(State::RefreshWait);
        emit problem(QStringLiteral("Ответ сервера длиннее %1 КиБ и не принят").arg(kMaxReplyBytes / 1024));
        return;
    }
    // A reply may come in pieces: it is read until its field 9 ends, within the reply time.
    const ReplyCheck r = checkReply(received_);
    if (r.status == ReplyCheck::Incomplete)
        return;
    if (r.status == ReplyCheck::Refused) {
        exchangeFailed(LinkTrouble::BadReply);
        return;
    }
    reply_ = r.reply;
    httpPort_ = *httpPortNumber(reply_.portHttp);
    closeConnection();
    setState(State::RefreshWait);
    abortDownload();
    fetch_.fetch(listUrl(ip_, httpPort_), reply_, limits(kMaxBodyBytes));
}

void ServerLink::onExchangeDue()
{
    // A download still running finishes first; its own time-outs bound it.
    if (downloading())
        return;
    connectToServer();
}

void ServerLink::abortDownload()
{
    fetch_.abandon();
    fetching_.clear();
    pending_.clear();
    schemes_.clear();
    listBytes_.clear();
    fetchingDaysOff_ = false;
    daysOffUpdate_ = DaysOffUpdate::Keep;
    daysOffBytes_.clear();
    daysOffRefusal_.clear();
}

void ServerLink::daysOffFetched(const FetchResult &r)
{
    daysOffRefusal_.clear();
    if (r.ok()) {
        daysOffBytes_ = storedBytes(r.body, r.contentType);
        daysOffRefusal_ = zv::daysOffRefusal(daysOffBytes_);
        // Stored, it would give no day without bells and the school would ring on its holidays:
        // the copy stored earlier stays.
        daysOffUpdate_ = daysOffRefusal_.isEmpty() ? DaysOffUpdate::Store : DaysOffUpdate::Keep;
    } else {
        // A server without the file has no days without bells; any other failure keeps the stored copy.
        daysOffUpdate_ = r.trouble == LinkTrouble::NotFound ? DaysOffUpdate::Remove : DaysOffUpdate::Keep;
        daysOffBytes_.clear();
    }
}

void ServerLink::fetched(const FetchResult &r)
{
    if (fetchingDaysOff_) {
        fetchingDaysOff_ = false;
        daysOffFetched(r);
        storeAll();
        return;
    }
    if (fetching_.isEmpty()) {
        if (!r.ok()) {
            listFailed(r);
            return;
        }
        listBytes_ = storedBytes(r.body, r.contentType);
        const ListNames list = screenList(listBytes_);
        if (!list.readable) {
            // Stored, it would be unreadable and no scheme would ring: the copy in server/ stays.
            FetchResult refused = r;
            refused.trouble = LinkTrouble::TooLarge;
            listFailed(refused);
            return;
        }
        refused_ = list.refused;
        pending_ = list.accepted;
        listNamesSchemes_ = !list.accepted.isEmpty();
    } else if (r.ok()) {
        const QByteArray bytes = storedBytes(r.body, r.contentType);
        QStringList lines;
        if (linesOf(bytes, lines).isEmpty())
            schemes_ << qMakePair(fetching_, bytes);
    }
    // A scheme that cannot be downloaded, or could not be read once stored, is skipped; a copy
    // stored earlier stays in use.
    nextScheme();
}

void ServerLink::nextScheme()
{
    if (pending_.isEmpty()) {
        fetching_.clear();
        fetchingDaysOff_ = true;
        fetch_.fetch(serverUrl(ip_, httpPort_, QStringLiteral("/zvonok/kanikuly.ini")), reply_, limits(kMaxBodyBytes));
        return;
    }
    fetching_ = pending_.takeFirst();
    fetch_.fetch(schemeUrl(ip_, httpPort_, fetching_), reply_, limits(kMaxBodyBytes));
}

void ServerLink::storeAll()
{
    emit troubleGone();
    QStringList notes;
    // The schemes first and the list last: a list in server/ never names a scheme not yet stored.
    QStringList writeErrors;
    for (const auto &[name, bytes] : std::as_const(schemes_)) {
        const QString err = writeFileAtomically(paths_.schemeFile(kSource, name), bytes);
        if (!err.isEmpty())
            writeErrors << err;
    }
    schemes_.clear();
    const QString daysOffPath = paths_.daysOffFile(kSource);
    if (daysOffUpdate_ == DaysOffUpdate::Store) {
        const QString err = writeFileAtomically(daysOffPath, daysOffBytes_);
        if (!err.isEmpty())
            writeErrors << err;
    } else if (daysOffUpdate_ == DaysOffUpdate::Remove && QFileInfo::exists(daysOffPath) && !QFile::remove(daysOffPath)) {
        writeErrors << QStringLiteral("Не удалось удалить файл %1").arg(daysOffPath);
    }
    // Told once while the file stays refused for the same reason, like the refused names.
    if (!daysOffRefusal_.isEmpty() && daysOffRefusal_ != toldDaysOffRefusal_)
        notes << QStringLiteral("Файл %1 на сервере не принят: %2.\n%3")
                     .arg(ProgramPaths::daysOffFileName(), daysOffRefusal_,
                          QFileInfo::exists(daysOffPath) ? QStringLiteral("Дни без звонков остаются прежние.")
                                                         : QStringLiteral("Дней без звонков нет."));
    toldDaysOffRefusal_ = daysOffRefusal_;
    daysOffUpdate_ = DaysOffUpdate::Keep;
    daysOffBytes_.clear();
    daysOffRefusal_.clear();
    const QString err = writeFileAtomically(paths_.listFile(kSource), listBytes_);
    const bool hadList = hasList_;
    if (err.isEmpty()) {
        hasList_ = listNamesSchemes_;
        fresh_ = true;
        emit refreshing();
        emit listStored(refused_);
    } else {
        writeErrors << err + QStringLiteral("\nОстается прежняя копия списка.");
        if (!hadList)
            emit listMissing();
    }
    // Refused names are told once per start of the link, not at every refresh.
    if (!refused_.isEmpty() && refused_ != toldRefused_)
        notes << QStringLiteral("Схемы сервера с недопустимыми именами не загружены:\n") + refused_.join(QLatin1Char('\n'));
    if (!writeErrors.isEmpty())
        notes << writeErrors.join(QLatin1Char('\n')) + QStringLiteral("\nОстаются прежние копии.");
    toldRefused_ = refused_;
    if (!notes.isEmpty())
        emit problem(notes.join(QStringLiteral("\n\n")));
}

void ServerLink::listFailed(const FetchResult &r)
{
    if (hasList_)
        emit trouble(r.trouble, troubleText(r.trouble, r.address));   // the schemes already loaded keep ringing
    else
        emit listMissing();
    // The server answered the greeting: the next try comes with the refresh, not at once.
    exchangeTimer_.start(timing_.refreshMs);
    setState(State::RefreshWait);
}

bool ServerLink::loadStoredCopy()
{
    const QString path = paths_.listFile(kSource);
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxBodyBytes)
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    if (screenList(f.readAll()).accepted.isEmpty())
        return false;
    hasList_ = true;
    fresh_ = false;
    storedWhen_ = info.lastModified();
    emit storedCopyLoaded();
    return true;
}

} // namespace zv
