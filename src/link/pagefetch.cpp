/*
 * Builds the viewer's page addresses, decodes page bodies and runs one HTTP GET at a time. fetch()
 * starts the request and two timers, take() gathers bytes in body_, and fail() records a reason
 * and aborts. A request that was sent and not abandoned ends in done(), which turns the reply into
 * one FetchResult and emits it. Handlers compare their reply with current_, so a replaced request
 * cannot touch the state of its successor.
 */
#include "link/pagefetch.h"

#include "core/textfile.h"

#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QStringDecoder>

namespace zv {

QString viewerCaption(ViewerMode mode)
{
    return mode == ViewerMode::Timetable ? QStringLiteral("Расписание уроков ") : QStringLiteral("Меню ");
}

QString viewerFolder(ViewerMode mode)
{
    return mode == ViewerMode::Timetable ? QStringLiteral("/raspisanie/") : QStringLiteral("/menu/");
}

QString pageDateText(const QDate &date, const QLocale &locale)
{
    return locale.toString(date, QLocale::ShortFormat);
}

// For Menu and a date text of 05.03.2024 the path is /menu/05.03.2024.ini.
QUrl pageUrl(const QString &ip, const QString &portHttp, ViewerMode mode, const QDate &date, const QLocale &locale)
{
    const QString path = viewerFolder(mode) + pageDateText(date, locale) + QStringLiteral(".ini");
    if (const std::optional<quint16> port = httpPortNumber(portHttp))
        return serverUrl(ip, *port, path);
    // Port 1 only fills the argument and is taken out again at once. The URL then reports port -1,
    // which fetch() turns down instead of falling back to the HTTP default.
    QUrl url = serverUrl(ip, 1, path);
    url.setPort(-1);
    return url;
}

QString pageText(const QByteArray &body, const QByteArray &contentType)
{
    if (std::optional<QString> text = declaredText(body, contentType))
        return *text;
    if (const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(body)) {
        QStringDecoder dec(*bom);
        return dec.decode(body);
    }
    // The page's own declaration, in its head: <meta charset=...> or http-equiv's content.
    static const QRegularExpression meta(QStringLiteral("<meta[^>]*charset\\s*=\\s*[\"']?([A-Za-z0-9_.:-]+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Latin-1 maps every byte to one character, so the ASCII tag can be found before the real
    // encoding is known. Only the first 4096 bytes are searched.
    const QRegularExpressionMatch m = meta.match(QString::fromLatin1(body.left(4096)));
    if (m.hasMatch()) {
        QStringDecoder dec(m.captured(1).toLatin1().constData());
        // A charset name Qt has no decoder for falls through to the ANSI default.
        if (dec.isValid())
            return dec.decode(body);
    }
    return fromAnsi(body);
}

QString pageHtml(const QString &text)
{
    // A letter, "!" or "/" must follow the bracket directly, so a plain line such as "3 < 5" does
    // not count as markup and gets escaped below.
    static const QRegularExpression markup(QStringLiteral("<[A-Za-z!/]"));
    if (text.isEmpty() || markup.match(text).hasMatch())
        return text;
    return QStringLiteral("<pre>") + text.toHtmlEscaped() + QStringLiteral("</pre>");
}

PageFetch::PageFetch(QObject *parent) : QObject(parent)
{
    // The school's own network: no proxy from the environment, and no redirect anywhere else.
    nam_.setProxy(QNetworkProxy::NoProxy);
    nam_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    stallTimer_.setSingleShot(true);
    totalTimer_.setSingleShot(true);
    connect(&stallTimer_, &QTimer::timeout, this, [this] { fail(current_, LinkTrouble::TimedOut); });
    connect(&totalTimer_, &QTimer::timeout, this, [this] { fail(current_, LinkTrouble::TimedOut); });
}

// Drops the running request without emitting finished() for it.
void PageFetch::abandon()
{
    stallTimer_.stop();
    totalTimer_.stop();
    body_.clear();
    if (QNetworkReply *r = current_) {
        // Cleared and disconnected before abort(), which emits the reply's finished()
        // synchronously and would otherwise run done() for a request nobody wants.
        current_ = nullptr;
        r->disconnect(this);
        r->abort();
        r->deleteLater();
    }
}

void PageFetch::fetch(const QUrl &url, const ServerReply &credentials, const FetchLimits &limits)
{
    abandon();
    limits_ = limits;
    abortedFor_ = LinkTrouble::None;
    const QString address = url.toDisplayString(QUrl::RemoveUserInfo);
    // port() is -1 when the URL names no port, so an address relying on the default port is
    // refused too.
    if (!url.isValid() || url.host().isEmpty() || url.port() <= 0) {
        // Not even an address (no greeting yet): a failure like any other, reported after return.
        QTimer::singleShot(0, this, [this, address] { emit finished(FetchResult{LinkTrouble::Unreachable, {}, {}, address}); });
        return;
    }
    QNetworkRequest req(url);
    // Sent with the first request, without waiting for a 401 challenge.
    req.setRawHeader("Authorization",
                     "Basic " + (credentials.user + QLatin1Char(':') + credentials.password).toLatin1().toBase64());
    req.setRawHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    req.setRawHeader("User-Agent", "Mozilla/3.0 (compatible; Indy Library)");
    // Bytes a server sends past the body's end are not read on an idle connection.
    req.setRawHeader("Connection", "close");
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = nam_.get(req);
    reply->setProperty("address", address);
    // Qt reads no further ahead than this, so a body over the cap is never held whole.
    reply->setReadBufferSize(64 * 1024);
    current_ = reply;
    stallTimer_.start(limits_.stallMs);
    totalTimer_.start(limits_.totalMs);
    // Arriving headers count as progress. A missing Content-Length reads as 0 and passes here; the
    // count in take() then enforces the cap.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        stallTimer_.start(limits_.stallMs);
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > limits_.maxBytes)
            fail(reply, LinkTrouble::TooLarge);
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { take(reply); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { done(reply); });
}

void PageFetch::take(QNetworkReply *reply)
{
    if (reply != current_)
        return;
    stallTimer_.start(limits_.stallMs);
    // Counted as they come, whatever the transfer encoding: one byte over the cap ends it.
    const QByteArray bytes = reply->read(limits_.maxBytes - body_.size() + 1);
    // With a cap of 1000 and 990 bytes held, at most 11 are read: 10 reach the cap and pass, the
    // 11th makes 1001 and fails.
    body_ += bytes;
    if (body_.size() > limits_.maxBytes)
        fail(reply, LinkTrouble::TooLarge);
}

void PageFetch::fail(QNetworkReply *reply, LinkTrouble trouble)
{
    if (!reply || reply != current_)
        return;
    // Must be set before abort(), because done() runs inside that call and would otherwise report
    // the cancelled reply as Unreachable.
    abortedFor_ = trouble;
    body_.clear();
    reply->abort();   // finished() follows at once
}

void PageFetch::done(QNetworkReply *reply)
{
    // Comes before the check so that a stale reply is freed as well; deferred because the reply is
    // still emitting its signal.
    reply->deleteLater();
    if (reply != current_)
        return;
    // Picks up bytes still buffered when the reply finished, under the same cap.
    if (abortedFor_ == LinkTrouble::None && reply->error() == QNetworkReply::NoError) {
        body_ += reply->read(limits_.maxBytes - body_.size() + 1);
        if (body_.size() > limits_.maxBytes)
            abortedFor_ = LinkTrouble::TooLarge;
    }
    current_ = nullptr;
    stallTimer_.stop();
    totalTimer_.stop();
    FetchResult r;
    r.address = reply->property("address").toString();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Our own reason for aborting comes first, then the HTTP status, then the network error. Qt
    // also sets an error for a 404, so testing errors first would report it as Unreachable. A
    // reply cut off after status 200 passes the status tests and ends as Unreachable.
    if (abortedFor_ != LinkTrouble::None)
        r.trouble = abortedFor_;
    else if (status == 404)
        r.trouble = LinkTrouble::NotFound;
    else if (status == 401 || status == 403)
        r.trouble = LinkTrouble::NoAccess;
    else if (status >= 300 && status <= 399)
        r.trouble = LinkTrouble::Redirected;
    else if (status > 0 && (status < 200 || status > 299))
        r.trouble = LinkTrouble::ServerError;
    else if (reply->error() == QNetworkReply::ConnectionRefusedError)
        r.trouble = LinkTrouble::Refused;
    else if (reply->error() == QNetworkReply::TimeoutError)
        r.trouble = LinkTrouble::TimedOut;
    else if (reply->error() != QNetworkReply::NoError || status == 0)
        r.trouble = LinkTrouble::Unreachable;
    if (r.ok()) {
        r.body = body_;
        r.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    }
    // All state is reset before the signal, so a slot may call fetch() directly from it; r keeps
    // its own copy of the body.
    body_.clear();
    emit finished(r);
}

} // namespace zv
