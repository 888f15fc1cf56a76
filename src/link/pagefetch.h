#pragma once
// The one authenticated GET of the program, for the scheme list, the schemes and the viewer's
// pages, and the viewer's page addresses and text.
#include "link/linktrouble.h"
#include "link/serverproto.h"

#include <QDate>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

class QNetworkReply;

namespace zv {

enum class ViewerMode { Timetable, Menu };

// The viewer's caption for the mode (each ends in one blank) and the server folder of its pages.
QString viewerCaption(ViewerMode mode);
QString viewerFolder(ViewerMode mode);

// The date as the user's regional settings write it in short form; a "/" in it adds path levels.
QString pageDateText(const QDate &date, const QLocale &locale = QLocale::system());
// http://ip:port + folder + date text + ".ini", its path percent-encoded as UTF-8. Without a valid
// HTTP port (no greeting yet) the address has no port and every fetch of it fails.
QUrl pageUrl(const QString &ip, const QString &portHttp, ViewerMode mode, const QDate &date,
             const QLocale &locale = QLocale::system());

// The text of a page body: the charset of the HTTP header, else a byte order mark, else the page's
// own <meta> declaration, else Windows-1251, as the server stores its files.
QString pageText(const QByteArray &body, const QByteArray &contentType);
// The HTML the browser shows: a page without markup (a plain-text menu) keeps its lines.
QString pageHtml(const QString &text);

struct FetchLimits {
    qint64 maxBytes = 1024 * 1024;   // a longer body is cut off and refused
    int stallMs = 15000;             // this long without a byte is a time-out
    int totalMs = 600000;            // the whole transfer: 16 MiB even on a slow link
};

struct FetchResult {
    LinkTrouble trouble = LinkTrouble::None;
    QByteArray body;
    QByteArray contentType;
    QString address;   // what was asked for, for messages: no credentials
    bool ok() const { return trouble == LinkTrouble::None; }
};

// Downloads one address at a time with the school server's credentials. A new fetch abandons the
// running one, so the request made last always wins. No redirect is followed, no proxy is used.
class PageFetch : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxPageBytes = 16 * 1024 * 1024;

    explicit PageFetch(QObject *parent = nullptr);
    void fetch(const QUrl &url, const ServerReply &credentials, const FetchLimits &limits);
    void abandon();
    bool running() const { return !current_.isNull(); }

signals:
    void finished(const zv::FetchResult &result);

private:
    void take(QNetworkReply *reply);
    void fail(QNetworkReply *reply, LinkTrouble trouble);
    void done(QNetworkReply *reply);

    QNetworkAccessManager nam_;
    QPointer<QNetworkReply> current_;
    FetchLimits limits_;
    QByteArray body_;
    LinkTrouble abortedFor_ = LinkTrouble::None;
    QTimer stallTimer_, totalTimer_;
};

} // namespace zv
