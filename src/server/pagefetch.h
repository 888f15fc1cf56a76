#pragma once
// The pages of the timetable and menu viewer: their addresses and their download from the school
// server, without widgets.
#include "server/serverproto.h"

#include <QDate>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QNetworkReply;

namespace zv {

enum class ViewerMode { Timetable, Menu };

// The viewer's caption for the mode (each ends in one blank) and the server folder of its pages.
QString viewerCaption(ViewerMode mode);
QString viewerFolder(ViewerMode mode);

// The date as the user's regional settings write it in short form; a "/" in it adds path levels.
QString pageDateText(const QDate &date, const QLocale &locale = QLocale::system());
// "http://" + ip + ":" + port + folder + date text + ".ini", its path percent-encoded as UTF-8.
QByteArray pageUrl(const QString &ip, const QString &portHttp, ViewerMode mode, const QDate &date,
                   const QLocale &locale = QLocale::system());

// The page text of a reply body: a declared charset is honoured, otherwise the bytes are read as
// Windows-1251, as the server stores its files.
QString pageText(const QByteArray &body, const QByteArray &contentType);

// Downloads one page at a time with the link's credentials. A new fetch abandons the running one,
// so the date picked last always wins.
class PageFetch : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxPageBytes = 16 * 1024 * 1024;

    explicit PageFetch(QObject *parent = nullptr);
    void fetch(const QByteArray &url, const ServerReply &credentials, int timeoutMs);
    void abandon();
    bool running() const { return !current_.isNull(); }

signals:
    // ok is false on any failure: no connection, time-out, an error status, a page over the cap.
    void finished(bool ok, const QString &text);

private:
    QNetworkAccessManager nam_;
    QPointer<QNetworkReply> current_;
    QTimer timeout_;
};

} // namespace zv
