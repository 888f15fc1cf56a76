// The viewer's page addresses and downloads, against the project's school server on loopback and
// small servers that misbehave.
#include "common/loopbackschool.h"
#include "common/rawserver.h"
#include "engine/textfile.h"
#include "server/pagefetch.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace zv;
using zvtest::RawServer;
using School = zvtest::LoopbackSchool;

namespace {

struct Result {
    bool ok = false;
    QString text;
};

// Runs one fetch to its end.
std::optional<Result> run(PageFetch &f, const QByteArray &url, const ServerReply &cred, int timeoutMs = 5000)
{
    QSignalSpy spy(&f, &PageFetch::finished);
    f.fetch(url, cred, timeoutMs);
    // The extra five seconds let the fetch's own timeout act first. No signal, or more than one in
    // that time, gives nullopt, which callers tell from a failed fetch by checking the optional
    // before `ok`.
    if (!spy.wait(timeoutMs + 5000) || spy.size() != 1)
        return std::nullopt;
    return Result{spy[0][0].toBool(), spy[0][1].toString()};
}

} // namespace

class TestPageFetch : public QObject {
    Q_OBJECT
private slots:
    void addressOfADate_data();
    void addressOfADate();
    void emptyBodyIsAPage();
    void textOfABody_data();
    void textOfABody();
    void failures_data();
    void failures();
    void laterFetchOvertakesEarlier();
    void timeOutAndCap_data();
    void timeOutAndCap();
};

void TestPageFetch::addressOfADate_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("path");
    QTest::newRow("ru timetable") << "ru_RU" << int(ViewerMode::Timetable) << "/raspisanie/25.05.2024.ini";
    QTest::newRow("ru menu") << "ru_RU" << int(ViewerMode::Menu) << "/menu/25.05.2024.ini";
    // A "/" in the short format adds path levels.
    QTest::newRow("en timetable") << "en_US" << int(ViewerMode::Timetable) << "/raspisanie/5/25/24.ini";
}

void TestPageFetch::addressOfADate()
{
    QFETCH(QString, locale);
    QFETCH(int, mode);
    QFETCH(QString, path);
    School school;
    const QString html = "<table border=1><tr><td>Алгебра</td><td>каб. 12</td></tr></table>";
    // The path loses its leading "/" because the school takes file names relative to its folder:
    // "/menu/25.05.2024.ini" is stored as "menu/25.05.2024.ini".
    school.file(path.mid(1), toAnsi(html));
    const QByteArray url = pageUrl("127.0.0.1", school.port(), ViewerMode(mode), QDate(2024, 5, 25), QLocale(locale));
    QCOMPARE(url, "http://127.0.0.1:" + school.port().toLatin1() + path.toLatin1());

    PageFetch f;
    const auto r = run(f, url, school.credentials());
    QVERIFY(r);
    QVERIFY(r->ok);
    QCOMPARE(r->text, html);   // Windows-1251 on the server, no charset declared
    // One log line means one request. A first try without credentials, answered with 401 and then
    // repeated, would leave two.
    QCOMPARE(school.log.size(), 1);
    QVERIFY2(school.log[0].contains(" GET " + path + " 200"), qPrintable(school.log[0]));
}

void TestPageFetch::textOfABody_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("text");
    // In Windows-1251 these letters are the bytes D9 E8, which are not valid UTF-8, so decoding
    // with the wrong charset would show.
    QTest::newRow("no charset: Windows-1251") << toAnsi("Щи") << QByteArray("text/plain") << "Щи";
    // Letters Windows-1251 lacks stay as they are.
    QTest::newRow("declared UTF-8") << QString("Щи λ ✓").toUtf8() << QByteArray("text/html; charset=UTF-8")
                                    << "Щи λ ✓";
    // A charset name that no decoder knows falls back to the same default as a missing one and
    // does not fail the page.
    QTest::newRow("unknown charset: Windows-1251") << toAnsi("Щи") << QByteArray("text/html; charset=x-none")
                                                   << "Щи";
}

void TestPageFetch::textOfABody()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, text);
    QCOMPARE(pageText(body, contentType), text);
}

// A failed fetch also has an empty text, so only `ok` tells an empty page from an error.
void TestPageFetch::emptyBodyIsAPage()
{
    School school;
    school.file("menu/25.05.2024.ini", {});
    PageFetch f;
    const auto r = run(f, pageUrl("127.0.0.1", school.port(), ViewerMode::Menu, QDate(2024, 5, 25), QLocale("ru_RU")),
                       school.credentials());
    QVERIFY(r);
    QVERIFY(r->ok);
    QVERIFY(r->text.isEmpty());
}

void TestPageFetch::failures_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("missing page") << "missing";
    QTest::newRow("wrong password") << "password";
    QTest::newRow("nobody listening") << "closed";
    QTest::newRow("no greeting yet") << "noport";
}

void TestPageFetch::failures()
{
    QFETCH(QString, what);
    // The page of the 25th and the password "s3cret" would succeed; each row spoils exactly one
    // condition, so its failure has one cause.
    School school;
    school.file("raspisanie/25.05.2024.ini", "<p>page</p>");
    ServerReply cred = school.credentials(what == "password" ? "wrong" : "s3cret");
    if (what == "closed")
        cred.portHttp = QString::number(zvtest::closedPort());
    if (what == "noport")
        cred.portHttp.clear();
    const QDate date = what == "missing" ? QDate(2024, 5, 26) : QDate(2024, 5, 25);
    PageFetch f;
    // The address is built from cred.portHttp after the rows have changed it, so the URL and the
    // credentials always agree on the port. With an empty port there is nothing to connect to, and
    // finished() must still come.
    const auto r = run(f, pageUrl("127.0.0.1", cred.portHttp, ViewerMode::Timetable, date, QLocale("ru_RU")), cred);
    QVERIFY(r);
    QVERIFY(!r->ok);
    QVERIFY(r->text.isEmpty());
}

// A second date change while the first fetch still waits: only the second page arrives, also when
// the first server answers afterwards.
void TestPageFetch::laterFetchOvertakesEarlier()
{
    QList<QTcpSocket *> slow;
    RawServer server([&](QTcpSocket *s, const QByteArray &seen) {
        // A request may arrive in parts, so nothing is done until the blank line that ends its
        // header.
        if (!seen.contains("\r\n\r\n"))
            return;
        // The request for the 24th is kept open without an answer, which leaves the first fetch
        // waiting for as long as the test needs.
        if (seen.contains("/24.05.2024.ini"))
            slow << s;
        else
            s->write(zvtest::httpOk("<p>second</p>", "text/html"));
    });
    const ServerReply cred{server.portText(), "school", "s3cret"};
    PageFetch f;
    QSignalSpy spy(&f, &PageFetch::finished);
    f.fetch(pageUrl("127.0.0.1", cred.portHttp, ViewerMode::Timetable, QDate(2024, 5, 24), QLocale("ru_RU")), cred, 5000);
    // The second fetch must start only after the first request has reached the server; otherwise
    // the test would not show a running download being replaced.
    QTRY_COMPARE(slow.size(), 1);
    f.fetch(pageUrl("127.0.0.1", cred.portHttp, ViewerMode::Timetable, QDate(2024, 5, 25), QLocale("ru_RU")), cred, 5000);
    QTRY_COMPARE(spy.size(), 1);
    QCOMPARE(spy[0][0].toBool(), true);
    QCOMPARE(spy[0][1].toString(), "<p>second</p>");
    // The client may already have closed the replaced connection, and then there is nobody to
    // answer.
    if (slow[0]->state() == QAbstractSocket::ConnectedState)
        slow[0]->write(zvtest::httpOk("<p>first</p>", "text/html"));
    // A late first answer gets 300 ms to cause a second signal before the count is checked again.
    QTest::qWait(300);
    QCOMPARE(spy.size(), 1);
    QVERIFY(!f.running());
}

void TestPageFetch::timeOutAndCap_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("silent server") << QByteArray();
    // 16777217 is 16 * 1024 * 1024 + 1, one byte over the cap. Only three bytes of the body follow
    // and the connection stays open.
    QTest::newRow("declared over 16 MiB") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 16777217\r\n\r\n<p>");
    // No length is declared, so the body ends when the connection closes and the size can only be
    // found by counting what arrives.
    QByteArray big = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + QByteArray(16 * 1024 * 1024 + 1, 'x');
    QTest::newRow("sent over 16 MiB") << big;
}

void TestPageFetch::timeOutAndCap()
{
    QFETCH(QByteArray, answer);
    RawServer server([&](QTcpSocket *s, const QByteArray &seen) {
        // The handler may run again for the same socket, so the "answered" property keeps the
        // answer from being written twice. An empty answer is never sent, which makes the silent
        // server.
        if (seen.contains("\r\n\r\n") && !answer.isEmpty() && !s->property("answered").toBool()) {
            s->setProperty("answered", true);
            s->write(answer);
            // disconnectFromHost() closes only after the pending bytes are written, so the large
            // body is not cut off here.
            if (answer.contains("Connection: close"))
                s->disconnectFromHost();
        }
    });
    const ServerReply cred{server.portText(), "school", "s3cret"};
    PageFetch f;
    QElapsedTimer t;
    t.start();
    const auto r = run(f, pageUrl("127.0.0.1", cred.portHttp, ViewerMode::Menu, QDate(2024, 5, 25), QLocale("ru_RU")),
                       cred, 1500);
    QVERIFY(r);
    QVERIFY(!r->ok);
    QVERIFY(r->text.isEmpty());
    // The fetch's timeout is 1500 ms, and run() would give up only after 6500 ms. Staying under
    // 5000 ms shows that the fetch ended by itself.
    QVERIFY(t.elapsed() < 5000);
}

QTEST_GUILESS_MAIN(TestPageFetch)
#include "tst_pagefetch.moc"
