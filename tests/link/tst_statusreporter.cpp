// The classroom's reporter against servers on 127.0.0.1: once a minute at most, never longer than
// its time-out, silent for good after a server that takes no reports, the clock's offset from the
// server's Date header carried by the next report.
#include "common/rawserver.h"
#include "link/statusreporter.h"

#include <QLocale>
#include <QSignalSpy>
#include <QtTest>

using namespace zv;
using zvtest::RawServer;

namespace {
// An HTTP answer to each complete report, with a Date header `dateShiftMs` off this clock.
RawServer::Handler answering(int status, qint64 dateShiftMs = 0)
{
    return [status, dateShiftMs](QTcpSocket *s, const QByteArray &seen) {
        const qsizetype end = seen.indexOf("\r\n\r\n");
        if (end < 0 || s->property("answered").toBool())
            return;
        const QByteArray head = seen.left(end).toLower();
        const qsizetype at = head.indexOf("content-length:");
        const int length = head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toInt();
        if (seen.size() < end + 4 + length)
            return;
        s->setProperty("answered", true);
        const QString date = QLocale::c().toString(QDateTime::currentDateTimeUtc().addMSecs(dateShiftMs),
                                                   "ddd, dd MMM yyyy HH:mm:ss 'GMT'");
        s->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nDate: " + date.toLatin1()
                 + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        s->disconnectFromHost();
    };
}

struct Classroom {
    RawServer &server;
    int gathered = 0;
    StatusReporter reporter{[this]() -> std::optional<StatusDelivery> {
                                ++gathered;
                                StatusReport r;
                                r.name = QStringLiteral("Кабинет 3");
                                return StatusDelivery{"127.0.0.1", {server.portText(), "school", "pw"}, r};
                            },
                            [] { return QDateTime::currentDateTime(); }};
    explicit Classroom(RawServer &s, int minGapMs = 60000, int timeoutMs = 5000) : server(s)
    {
        StatusReporter::Timing t;
        t.minGapMs = minGapMs;
        t.timeoutMs = timeoutMs;
        reporter.setTiming(t);
    }
    // The bodies of the reports the server received, one per connection.
    QList<QByteArray> bodies() const
    {
        QList<QByteArray> last;
        QByteArray previous;
        for (const QByteArray &r : server.received) {
            if (!previous.isEmpty() && r.startsWith(previous))
                last.removeLast();
            last << r;
            previous = r;
        }
        QList<QByteArray> out;
        for (const QByteArray &r : last)
            out << r.mid(r.indexOf("\r\n\r\n") + 4);
        return out;
    }
};
} // namespace

class TstStatusReporter : public QObject {
    Q_OBJECT
private slots:
    // What comes in: a POST of the report with the school's account.
    void postsTheReport()
    {
        RawServer server(answering(200));
        Classroom c(server);
        QSignalSpy answered(&c.reporter, &StatusReporter::answered);
        c.reporter.reportSoon();
        QVERIFY(answered.wait(5000));
        QCOMPARE(answered.first().first().toInt(), 200);
        const QByteArray request = server.received.last();
        QVERIFY2(request.startsWith("POST /status HTTP/1.1\r\n"), request.constData());
        QVERIFY(request.contains("Authorization: Basic " + QByteArray("school:pw").toBase64()));
        QVERIFY(request.contains("\r\n\r\nname=Кабинет 3\n"));
        QVERIFY(request.contains("\ninterval=1500\n"));
    }

    // Many reasons to report within the minute: one report now, one when the minute is up.
    void onceAMinute()
    {
        RawServer server(answering(200));
        Classroom c(server, 800);
        QSignalSpy answered(&c.reporter, &StatusReporter::answered);
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 5; ++i)
            c.reporter.reportSoon();
        QVERIFY(answered.wait(5000));
        for (int i = 0; i < 5; ++i)
            c.reporter.reportSoon();
        QVERIFY(answered.wait(5000));
        QVERIFY2(clock.elapsed() >= 750, QByteArray::number(clock.elapsed()));
        QTest::qWait(1200);
        QCOMPARE(server.connections, 2);
    }

    // A server that takes the connection and never answers: given up at the time-out, not waited for.
    void frozenServerGivenUp()
    {
        RawServer server;   // accepts, never answers
        Classroom c(server, 60000, 400);
        QSignalSpy answered(&c.reporter, &StatusReporter::answered);
        QElapsedTimer clock;
        clock.start();
        c.reporter.reportSoon();
        QVERIFY(answered.wait(5000));
        QCOMPARE(answered.first().first().toInt(), 0);
        QVERIFY2(clock.elapsed() < 2000, QByteArray::number(clock.elapsed()));
    }

    // An older school server or a web server: no report is sent there again, and nothing is told.
    void serverWithoutReports_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("404, a web server") << 404;
        QTest::newRow("405, an older school server") << 405;
    }
    void serverWithoutReports()
    {
        QFETCH(int, status);
        RawServer server(answering(status));
        Classroom c(server, 100);
        QSignalSpy refused(&c.reporter, &StatusReporter::refused);
        c.reporter.reportSoon();
        QVERIFY(refused.wait(5000));
        for (int i = 0; i < 3; ++i) {
            c.reporter.reportSoon();
            QTest::qWait(200);
        }
        QCOMPARE(server.connections, 1);
        // A 500 is no refusal: the next report goes out.
        RawServer failing(answering(500));
        Classroom d(failing, 100);
        QSignalSpy answered(&d.reporter, &StatusReporter::answered);
        d.reporter.reportSoon();
        QVERIFY(answered.wait(5000));
        d.reporter.reportSoon();
        QVERIFY(answered.wait(5000));
        QCOMPARE(failing.connections, 2);
    }

    // The server's clock 10 s ahead: the next report, sent without waiting for another reason,
    // says this clock is 10 s behind.
    void clockOffsetFromDate()
    {
        RawServer server(answering(200, 10000));
        Classroom c(server, 300);
        QSignalSpy answered(&c.reporter, &StatusReporter::answered);
        c.reporter.reportSoon();
        QVERIFY(answered.wait(5000));
        QVERIFY(c.reporter.clockOffsetMs());
        QVERIFY2(qAbs(*c.reporter.clockOffsetMs() + 10000) <= 1000, QByteArray::number(*c.reporter.clockOffsetMs()));
        QVERIFY2(!c.bodies().first().contains("clock.offset"), c.bodies().first().constData());
        QVERIFY(answered.wait(5000));
        const QByteArray second = c.bodies().last();
        const qsizetype at = second.indexOf("clock.offset=");
        QVERIFY2(at >= 0, second.constData());
        const qint64 offset = second.mid(at + 13, second.indexOf('\n', at) - at - 13).toLongLong();
        QVERIFY2(qAbs(offset + 10000) <= 1000, QByteArray::number(offset));
        // Nothing new about the clock: no third report until there is a reason.
        QTest::qWait(800);
        QCOMPARE(server.connections, 2);
    }

    void httpDates_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QDateTime>("when");
        QTest::newRow("fixdate") << QByteArray("Sun, 06 Nov 1994 08:49:37 GMT")
                                 << QDateTime(QDate(1994, 11, 6), QTime(8, 49, 37), QTimeZone::utc());
        QTest::newRow("garbage") << QByteArray("yesterday") << QDateTime();
        QTest::newRow("not GMT") << QByteArray("Sun, 06 Nov 1994 08:49:37 MSK") << QDateTime();
    }
    void httpDates()
    {
        QFETCH(QByteArray, text);
        QFETCH(QDateTime, when);
        QCOMPARE(httpDate(text), when);
    }
};

QTEST_GUILESS_MAIN(TstStatusReporter)
#include "tst_statusreporter.moc"
