#include "link/statusreporter.h"

#include "core/logging.h"

#include <QLocale>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTimeZone>

namespace zv {

namespace {
// A server whose clock moved this much since the last report is told again within the minute.
constexpr qint64 kOffsetNewsMs = 1000;

// The answers of a server that has no POST /status: an older school server, a plain web server.
bool takesNoReports(int status)
{
    return status == 404 || status == 405 || status == 501;
}
} // namespace

QDateTime httpDate(const QByteArray &text)
{
    const QDateTime t = QLocale::c().toDateTime(QString::fromLatin1(text.trimmed()),
                                                QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    return t.isValid() ? QDateTime(t.date(), t.time(), QTimeZone::utc()) : QDateTime();
}

qint64 clockOffsetMs(const QDateTime &serverDate, qint64 sentMs, qint64 receivedMs)
{
    return sentMs + (receivedMs - sentMs) / 2 - (serverDate.toMSecsSinceEpoch() + 500);
}

StatusReporter::StatusReporter(Gather gather, Clock clock, QObject *parent)
    : QObject(parent), gather_(std::move(gather)), clock_(std::move(clock))
{
    // The school's own network: no proxy from the environment.
    nam_.setProxy(QNetworkProxy::NoProxy);
    nam_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    for (QTimer *t : {&gapTimer_, &intervalTimer_, &timeoutTimer_})
        t->setSingleShot(true);
    connect(&gapTimer_, &QTimer::timeout, this, [this] {
        if (wanted_)
            send();
    });
    connect(&intervalTimer_, &QTimer::timeout, this, &StatusReporter::reportSoon);
    connect(&timeoutTimer_, &QTimer::timeout, this, [this] {
        if (current_)
            current_->abort();   // finished() follows at once
    });
}

void StatusReporter::setTiming(const Timing &t)
{
    timing_ = t;
}

void StatusReporter::reportSoon()
{
    wanted_ = true;
    // Sent from the event loop, never inside whatever asked for it.
    if (!gapTimer_.isActive() && !current_)
        gapTimer_.start(0);
}

void StatusReporter::send()
{
    if (current_)
        return;   // sent once this one is done
    wanted_ = false;
    std::optional<StatusDelivery> d = gather_();
    if (!d)
        return;
    const std::optional<quint16> port = httpPortNumber(d->account.portHttp);
    if (!port)
        return;
    const QString server = d->ip + QLatin1Char(':') + QString::number(*port);
    if (server == refusedBy_)
        return;
    d->report.clockOffsetMs = offsetMs_;
    d->report.intervalSeconds = timing_.intervalMs / 1000;
    offsetSent_ = offsetMs_;

    QNetworkRequest req(serverUrl(d->ip, *port, QStringLiteral("/status")));
    req.setRawHeader("Authorization",
                     "Basic " + (d->account.user + QLatin1Char(':') + d->account.password).toLatin1().toBase64());
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain; charset=utf-8"));
    req.setRawHeader("Connection", "close");
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = nam_.post(req, encodeStatusReport(d->report));
    reply->setProperty("server", server);
    // An answer's body is never wanted; a large one is not held.
    reply->setReadBufferSize(4096);
    connect(reply, &QNetworkReply::readyRead, reply, [reply] { reply->skip(reply->bytesAvailable()); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { done(reply); });
    current_ = reply;
    sentAtMs_ = clock_().toMSecsSinceEpoch();
    timeoutTimer_.start(timing_.timeoutMs);
    gapTimer_.start(timing_.minGapMs);
    intervalTimer_.start(timing_.intervalMs);
}

void StatusReporter::done(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply != current_)
        return;
    current_ = nullptr;
    timeoutTimer_.stop();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString server = reply->property("server").toString();
    if (takesNoReports(status)) {
        qCInfo(lcLink).noquote() << "the server at" << server << "takes no reports (HTTP" << status << ")";
        refusedBy_ = server;
        intervalTimer_.stop();
        emit refused(server);
    } else if (status < 200 || status > 299) {
        qCInfo(lcLink).noquote() << "report to" << server << "not taken:" << (status ? QString::number(status) : reply->errorString());
    }
    if (status > 0) {
        const QDateTime date = httpDate(reply->rawHeader("Date"));
        if (date.isValid()) {
            offsetMs_ = zv::clockOffsetMs(date, sentAtMs_, clock_().toMSecsSinceEpoch());
            // A clock found off (or set right) is told without waiting for the next event.
            if (server != refusedBy_ && (!offsetSent_ || qAbs(*offsetMs_ - *offsetSent_) > kOffsetNewsMs))
                wanted_ = true;
        }
    }
    emit answered(status);
    if (wanted_ && !gapTimer_.isActive())
        gapTimer_.start(0);
}

} // namespace zv
