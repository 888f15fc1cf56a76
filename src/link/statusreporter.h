#pragma once
// Sends the classroom's report to the school server: POST /status on its HTTP port with the
// account of its greeting. At most one report a minute, and at least one an interval; each send is
// asynchronous and given up after 5 s, so no bell ever waits for it. A server that takes no
// reports (404: an older server, or a web server such as nginx) is not asked again until the
// program starts again, or another server is set. The clock's offset against the server's Date
// header goes into the next report.
#include "core/statusreport.h"
#include "link/serverproto.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <optional>

class QNetworkReply;

namespace zv {

// Where a report goes and what it says.
struct StatusDelivery {
    QString ip;             // the school server's address
    ServerReply account;    // its HTTP port and account, from its greeting
    StatusReport report;    // the offset and the interval are the reporter's to fill
};

class StatusReporter : public QObject {
    Q_OBJECT
public:
    // Intervals in milliseconds; tests shorten them.
    struct Timing {
        int minGapMs = 60000;           // at most one report this often
        int timeoutMs = 5000;           // a send given up after this long
        int intervalMs = 25 * 60000;    // a report at least this often while there is a server
    };
    // The report to send now, or nothing when there is no server to send it to.
    using Gather = std::function<std::optional<StatusDelivery>()>;
    using Clock = std::function<QDateTime()>;

    StatusReporter(Gather gather, Clock clock, QObject *parent = nullptr);
    void setTiming(const Timing &t);
    const Timing &timing() const { return timing_; }

    // Something to tell happened (an exchange, a bell): a report now, or once a minute has passed
    // since the last one.
    void reportSoon();
    // The clock's offset against the server's, from the last answer with a Date header.
    std::optional<qint64> clockOffsetMs() const { return offsetMs_; }

signals:
    // A send ended: the HTTP status, or 0 when nothing came (no connection, the time-out).
    void answered(int status);
    // The server at this address and port takes no reports: none is sent there again.
    void refused(const QString &server);

private:
    void send();
    void done(QNetworkReply *reply);

    Gather gather_;
    Clock clock_;
    Timing timing_;
    QNetworkAccessManager nam_;
    QPointer<QNetworkReply> current_;
    QTimer gapTimer_;        // the minute since the last send; a report asked for meanwhile waits for it
    QTimer intervalTimer_;   // the longest time without a report
    QTimer timeoutTimer_;
    bool wanted_ = false;    // a report is asked for and not yet sent
    QString refusedBy_;      // "ip:port" of a server that takes no reports
    qint64 sentAtMs_ = 0;    // the send on the program's clock, for the offset
    std::optional<qint64> offsetMs_;
    std::optional<qint64> offsetSent_;   // the offset the last report carried
};

// The offset of this clock against a server whose Date header said `serverDate` (whole seconds,
// so taken as its middle) between the send at `sentMs` and the answer at `receivedMs`.
qint64 clockOffsetMs(const QDateTime &serverDate, qint64 sentMs, qint64 receivedMs);
// An HTTP date (RFC 7231 IMF-fixdate); invalid when it is none.
QDateTime httpDate(const QByteArray &text);

} // namespace zv
