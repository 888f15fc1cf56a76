/*
 * Builds the address of a dated page and downloads it, one request at a time. fetch() drops the
 * running request, then starts the new one together with a one-shot timer; the reply's handlers
 * gather the body and the last of them emits finished. current_ marks the reply that still counts:
 * abandon() and the finished handler clear it, and a reply that no longer matches it reports
 * nothing.
 */
#include "server/pagefetch.h"

#include "engine/textfile.h"

#include <QNetworkReply>

#include <memory>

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

QByteArray pageUrl(const QString &ip, const QString &portHttp, ViewerMode mode, const QDate &date, const QLocale &locale)
{
    return "http://" + ip.toUtf8() + ":" + portHttp.toUtf8()
           + encodePath(viewerFolder(mode) + pageDateText(date, locale) + QStringLiteral(".ini"));
}

QString pageText(const QByteArray &body, const QByteArray &contentType)
{
    if (std::optional<QString> text = declaredText(body, contentType))
        return *text;
    return fromAnsi(body);
}

PageFetch::PageFetch(QObject *parent) : QObject(parent)
{
    timeout_.setSingleShot(true);
    // abort() makes the reply emit finished with an error, so a time-out is reported by the same
    // handler as other failures.
    connect(&timeout_, &QTimer::timeout, this, [this] {
        if (current_)
            current_->abort();
    });
}

void PageFetch::abandon()
{
    timeout_.stop();
    if (QNetworkReply *r = current_) {
        // Cleared and disconnected before abort(), which makes the reply emit finished: the
        // handler would otherwise run for a page that was given up. With the handler cut off,
        // deleteLater() has to be called here.
        current_ = nullptr;
        r->disconnect(this);
        r->abort();
        r->deleteLater();
    }
}

void PageFetch::fetch(const QByteArray &url, const ServerReply &credentials, int timeoutMs)
{
    abandon();
    const QUrl u = QUrl::fromEncoded(url, QUrl::StrictMode);
    if (!u.isValid() || u.host().isEmpty() || u.port() <= 0) {
        // Not even an address (no greeting yet): a failure like any other, reported after return.
        QTimer::singleShot(0, this, [this] { emit finished(false, {}); });
        return;
    }
    QNetworkRequest req(u);
    req.setRawHeader("Authorization",
                     "Basic " + (credentials.user + QLatin1Char(':') + credentials.password).toLatin1().toBase64());
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply *reply = nam_.get(req);
    reply->setReadBufferSize(0);
    current_ = reply;
    timeout_.start(timeoutMs);
    auto body = std::make_shared<QByteArray>();
    auto tooBig = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, tooBig] {
        // A missing length reads as 0 and passes here; the count in readyRead then applies the
        // cap.
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > kMaxPageBytes) {
            *tooBig = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, [reply, body, tooBig] {
        if (body->size() + reply->bytesAvailable() > kMaxPageBytes) {
            *tooBig = true;
            reply->abort();
        } else {
            *body += reply->readAll();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, body, tooBig] {
        reply->deleteLater();
        if (current_ != reply)
            return;
        // Cleared before the signal goes out, so a slot that calls fetch() again finds no running
        // reply.
        current_ = nullptr;
        timeout_.stop();
        // Without an HTTP answer this is 0, which fails the range test below.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (*tooBig || reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
            emit finished(false, {});
            return;
        }
        if (reply->bytesAvailable() > 0)
            *body += reply->readAll();
        emit finished(true, pageText(*body, reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()));
    });
}

} // namespace zv
