#include "link/serverlink.h"

#include "core/daysoff.h"
#include "core/specialdays.h"
#include "core/logging.h"
#include "core/settingsfile.h"
#include "core/textfile.h"

#include <QDir>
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
    calendar_ = {
        {ProgramPaths::daysOffFileName(), &daysOffRefusal, QStringLiteral("Дни без звонков остаются прежние."),
         QStringLiteral("Дней без звонков нет."), {}, {}, {}, {}},
        {ProgramPaths::specialDaysFileName(), &specialDaysRefusal, QStringLiteral("Особые дни остаются прежние."),
         QStringLiteral("Особых дней нет."), {}, {}, {}, {}},
    };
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
    for (CalendarFile &c : calendar_)
        c.toldRefused.clear();
    setState(State::Idle);
}

void ServerLink::setState(State s)
{
    if (state_ == s)
        return;
    state_ = s;
    qCDebug(lcLink) << "state" << int(s);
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
    qCInfo(lcLink).noquote() << "greeting the server at" << ip_ + QLatin1Char(':') + port_;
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
    qCWarning(lcLink).noquote() << "exchange failed:" << troubleText(why, ip_ + QLatin1Char(':') + port_);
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
    fetchingCalendar_ = -1;
    for (CalendarFile &c : calendar_) {
        c.update = CalendarFile::Update::Keep;
        c.bytes.clear();
        c.refused.clear();
    }
}

void ServerLink::calendarFetched(CalendarFile &file, const FetchResult &r)
{
    file.refused.clear();
    file.bytes.clear();
    if (r.ok()) {
        file.bytes = storedBytes(r.body, r.contentType);
        file.refused = file.refusal(file.bytes);
        // Stored, it would name no day and the school would ring on its holidays: the copy
        // stored earlier stays.
        file.update = file.refused.isEmpty() ? CalendarFile::Update::Store : CalendarFile::Update::Keep;
    } else {
        // A server without the file has no such days; any other failure keeps the stored copy.
        file.update = r.trouble == LinkTrouble::NotFound ? CalendarFile::Update::Remove : CalendarFile::Update::Keep;
    }
}

void ServerLink::nextCalendarFile()
{
    if (++fetchingCalendar_ >= calendar_.size()) {
        fetchingCalendar_ = -1;
        storeAll();
        return;
    }
    fetch_.fetch(serverUrl(ip_, httpPort_, QStringLiteral("/zvonok/") + calendar_[fetchingCalendar_].name), reply_,
                 limits(kMaxBodyBytes));
}

void ServerLink::fetched(const FetchResult &r)
{
    if (fetchingCalendar_ >= 0) {
        calendarFetched(calendar_[fetchingCalendar_], r);
        nextCalendarFile();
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
        fetchingCalendar_ = -1;
        nextCalendarFile();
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
    for (CalendarFile &c : calendar_)
        notes << storeCalendarFile(c, writeErrors);
    const QString err = writeFileAtomically(paths_.listFile(kSource), listBytes_);
    const bool hadList = hasList_;
    if (err.isEmpty()) {
        hasList_ = listNamesSchemes_;
        fresh_ = true;
        qCInfo(lcLink) << "the server's list stored," << refused_.size() << "names refused";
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

QStringList ServerLink::storeCalendarFile(CalendarFile &file, QStringList &writeErrors)
{
    QStringList notes;
    const QString path = QDir(paths_.sourceDir(kSource)).filePath(file.name);
    if (file.update == CalendarFile::Update::Store) {
        if (const QString err = writeFileAtomically(path, file.bytes); !err.isEmpty())
            writeErrors << err;
    } else if (file.update == CalendarFile::Update::Remove && QFileInfo::exists(path) && !QFile::remove(path)) {
        writeErrors << QStringLiteral("Не удалось удалить файл %1").arg(path);
    }
    // Told once while the file stays refused for the same reason, like the refused names.
    if (!file.refused.isEmpty() && file.refused != file.toldRefused)
        notes << QStringLiteral("Файл %1 на сервере не принят: %2.\n%3")
                     .arg(file.name, file.refused, QFileInfo::exists(path) ? file.keptNote : file.noneNote);
    file.toldRefused = file.refused;
    file.update = CalendarFile::Update::Keep;
    file.bytes.clear();
    file.refused.clear();
    return notes;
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
