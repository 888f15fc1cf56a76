// The viewer's page addresses and downloads, against the project's school server on loopback and
// small servers that misbehave.
#include "common/loopbackschool.h"
#include "common/rawserver.h"
#include "core/textfile.h"
#include "link/pagefetch.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace zv;
using zvtest::RawServer;
using School = zvtest::LoopbackSchool;

namespace {

// What one fetch came to, with the body already decoded to text as the viewer would show it.
struct Result {
    bool ok = false;
    QString text;
    LinkTrouble trouble = LinkTrouble::None;
};

// The cap is the class's own, so the size tests check the real limit. Only the stall time is
// varied, to keep the tests that run into it short.
FetchLimits pageLimits(int stallMs = 5000)
{
    return {PageFetch::kMaxPageBytes, stallMs, 60000};
}

// Runs one fetch to its end.
std::optional<Result> run(PageFetch &f, const QUrl &url, const ServerReply &cred, const FetchLimits &limits = pageLimits())
{
    // Made before fetch() so that it misses nothing. wait() counts only signals that arrive while
    // it waits, so a fetch that reported inside fetch() itself would come out as nullopt; even a
    // failure known at once has to be reported later, from the event loop.
    QSignalSpy spy(&f, &PageFetch::finished);
    f.fetch(url, cred, limits);
    // Nothing within 20 seconds and more than one report are both taken as no result, which fails
    // the caller's QVERIFY(r).
    if (!spy.wait(20000) || spy.size() != 1)
        return std::nullopt;
    const auto r = spy[0][0].value<FetchResult>();
    return Result{r.ok(), pageText(r.body, r.contentType), r.trouble};
}

// The locale is fixed because the date in the path follows its short format; with the machine's
// own locale the address would vary.
QUrl menuUrl(quint16 port)
{
    return pageUrl("127.0.0.1", QString::number(port), ViewerMode::Menu, QDate(2024, 5, 25), QLocale("ru_RU"));
}

} // namespace

// Three kinds of server stand behind these tests: the school server, which answers properly,
// RawServer, which answers as the test's function tells it, and HostileHttp, which misbehaves in a
// chosen mode.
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
    void slowAndStalled_data();
    void slowAndStalled();
    void endlessBody_data();
    void endlessBody();
    void noRedirectNoProxy();
    void plainTextKeepsLines();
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
    // The school server names its files without the leading slash, so mid(1) takes it off.
    school.file(path.mid(1), toAnsi(html));
    const QUrl url = pageUrl("127.0.0.1", school.port(), ViewerMode(mode), QDate(2024, 5, 25), QLocale(locale));
    QCOMPARE(url.toEncoded(), "http://127.0.0.1:" + school.port().toLatin1() + path.toLatin1());

    PageFetch f;
    const auto r = run(f, url, school.credentials());
    QVERIFY(r);
    QVERIFY(r->ok);
    QCOMPARE(r->text, html);   // Windows-1251 on the server, no charset declared
    // One request and no more: the password goes out with the first one, with no refused attempt
    // before it.
    QCOMPARE(school.log.size(), 1);
    QVERIFY2(school.log[0].contains(" GET " + path + " 200"), qPrintable(school.log[0]));
}

void TestPageFetch::textOfABody_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("text");
    QTest::newRow("no charset: Windows-1251") << toAnsi("Щи") << QByteArray("text/plain") << "Щи";
    // Letters Windows-1251 lacks stay as they are.
    QTest::newRow("declared UTF-8") << QString("Щи λ ✓").toUtf8() << QByteArray("text/html; charset=UTF-8")
                                    << "Щи λ ✓";
    // A charset nobody knows is not an error; the page is read as if none had been named.
    QTest::newRow("unknown charset: Windows-1251") << toAnsi("Щи") << QByteArray("text/html; charset=x-none")
                                                   << "Щи";
    // Without a charset in the header the page's own word counts: a BOM, then its <meta>.
    QTest::newRow("meta charset utf-8") << QString("<meta charset=\"utf-8\"><p>Щи λ</p>").toUtf8()
                                        << QByteArray("text/plain") << "<meta charset=\"utf-8\"><p>Щи λ</p>";
    QTest::newRow("http-equiv windows-1251")
        << toAnsi("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\"><p>Щи</p>")
        << QByteArray() << "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\"><p>Щи</p>";
    // The mark itself is not part of the text: the result starts at "<p>".
    QTest::newRow("UTF-8 BOM") << QByteArray("\xef\xbb\xbf") + QString("<p>Щи</p>").toUtf8() << QByteArray("text/html")
                               << "<p>Щи</p>";
    // The bytes are Windows-1251 although the page claims UTF-8. Following the page would spoil
    // the letters, as these bytes are not valid UTF-8.
    QTest::newRow("header beats meta") << toAnsi("<meta charset=\"utf-8\">Щи")
                                       << QByteArray("text/html; charset=windows-1251") << "<meta charset=\"utf-8\">Щи";
}

void TestPageFetch::textOfABody()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, text);
    QCOMPARE(pageText(body, contentType), text);
}

// An empty page gives the same empty text as a failure, so only ok tells the two apart.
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
    School school;
    // The page for the 25th is really there, so each row fails for its own reason alone: another
    // date, another password, another port or none.
    school.file("raspisanie/25.05.2024.ini", "<p>page</p>");
    ServerReply cred = school.credentials(what == "password" ? "wrong" : "s3cret");
    if (what == "closed")
        cred.portHttp = QString::number(zvtest::closedPort());
    // The port is unknown until the server has greeted. The address has none then, and the fetch
    // must still end with a report.
    if (what == "noport")
        cred.portHttp.clear();
    const QDate date = what == "missing" ? QDate(2024, 5, 26) : QDate(2024, 5, 25);
    PageFetch f;
    const auto r = run(f, pageUrl("127.0.0.1", cred.portHttp, ViewerMode::Timetable, date, QLocale("ru_RU")), cred);
    QVERIFY(r);
    QVERIFY(!r->ok);
    // Whatever the server sends along with an error must not be shown as a page.
    QVERIFY(r->text.isEmpty());
}

// A second date change while the first fetch still waits: only the second page arrives, also when
// the first server answers afterwards.
void TestPageFetch::laterFetchOvertakesEarlier()
{
    // Keeps the connections of the first request, which the server leaves unanswered for now.
    QList<QTcpSocket *> slow;
    RawServer server([&](QTcpSocket *s, const QByteArray &seen) {
        // Bytes can arrive in pieces; the blank line marks the end of the request head, and only
        // then is the path certain to be there.
        if (!seen.contains("\r\n\r\n"))
            return;
        if (seen.contains("/24.05.2024.ini"))
            slow << s;
        else
            s->write(zvtest::httpOk("<p>second</p>", "text/html"));
    });
    const ServerReply cred{server.portText(), "school", "s3cret"};
    PageFetch f;
    QSignalSpy spy(&f, &PageFetch::finished);
    f.fetch(pageUrl("127.0.0.1", cred.portHttp, ViewerMode::Timetable, QDate(2024, 5, 24), QLocale("ru_RU")), cred, pageLimits());
    // The first request must have reached the server before the second fetch starts, or there
    // would be no late answer to test.
    QTRY_COMPARE(slow.size(), 1);
    f.fetch(pageUrl("127.0.0.1", cred.portHttp, ViewerMode::Timetable, QDate(2024, 5, 25), QLocale("ru_RU")), cred, pageLimits());
    QTRY_COMPARE(spy.size(), 1);
    QVERIFY(spy[0][0].value<FetchResult>().ok());
    // The only report is the second page's. The overtaken fetch ends silently and does not report
    // a failure either.
    QCOMPARE(spy[0][0].value<FetchResult>().body, "<p>second</p>");
    // The client may already have dropped this connection, and then there is nothing to write to.
    if (slow[0]->state() == QAbstractSocket::ConnectedState)
        slow[0]->write(zvtest::httpOk("<p>first</p>", "text/html"));
    // Gives the late answer time to arrive and do harm before the count is checked again.
    QTest::qWait(300);
    QCOMPARE(spy.size(), 1);
    QVERIFY(!f.running());
}

void TestPageFetch::timeOutAndCap_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("silent server") << QByteArray();
    // 16 MiB is 16777216 bytes, so this declares one too many but sends only "<p>". The expected
    // trouble is TooLarge and not a time-out, so the fetch has to refuse on the header alone.
    QTest::newRow("declared over 16 MiB") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 16777217\r\n\r\n<p>");
    // Here no length is declared and the end of the body is the closing of the connection, so the
    // cap can only be kept by counting the bytes that arrive.
    QByteArray big = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + QByteArray(16 * 1024 * 1024 + 1, 'x');
    QTest::newRow("sent over 16 MiB") << big;
}

void TestPageFetch::timeOutAndCap()
{
    QFETCH(QByteArray, answer);
    RawServer server([&](QTcpSocket *s, const QByteArray &seen) {
        // The function can be called again for the same connection; the property on the socket
        // keeps the answer to one.
        if (seen.contains("\r\n\r\n") && !answer.isEmpty() && !s->property("answered").toBool()) {
            s->setProperty("answered", true);
            s->write(answer);
            // disconnectFromHost() closes only after the pending bytes are written, so the large
            // body is not cut short here.
            if (answer.contains("Connection: close"))
                s->disconnectFromHost();
        }
    });
    PageFetch f;
    const auto r = run(f, menuUrl(server.port()), {server.portText(), "school", "s3cret"}, pageLimits(1500));
    QVERIFY(r);
    QVERIFY(!r->ok);
    QVERIFY(r->text.isEmpty());
    QCOMPARE(r->trouble, answer.isEmpty() ? LinkTrouble::TimedOut : LinkTrouble::TooLarge);
}

void TestPageFetch::slowAndStalled_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("ok");
    // 4000 bytes in pieces 100 ms apart: two seconds in all, far longer than the stall limit.
    QTest::newRow("slow and steady") << int(zvtest::HostileHttp::Mode::SlowBody) << true;
    QTest::newRow("stalled") << int(zvtest::HostileHttp::Mode::StalledBody) << false;
}

// Only a transfer that stops moving times out, however long a moving one takes.
void TestPageFetch::slowAndStalled()
{
    QFETCH(int, mode);
    QFETCH(bool, ok);
    zvtest::HostileHttp server{zvtest::HostileHttp::Mode(mode)};
    PageFetch f;
    QElapsedTimer clock;
    clock.start();
    // 600 ms lies between the gap of 100 ms and the two seconds of the whole transfer. A limit on
    // the total time would fail the slow row; a limit on silence fails only the stalled one.
    const auto r = run(f, menuUrl(server.port()), {server.portText(), "u", "p"}, pageLimits(600));
    QVERIFY(r);
    qInfo("finished after %lld ms", clock.elapsed());
    QCOMPARE(r->ok, ok);
    if (ok)
        QCOMPARE(r->text, QString(server.body));
    else
        QCOMPARE(r->trouble, LinkTrouble::TimedOut);
}

void TestPageFetch::endlessBody_data()
{
    QTest::addColumn<int>("mode");
    // HTTP can mark the end of a body by a length, by chunks or by closing the connection. The cap
    // has to hold for all three.
    QTest::newRow("with length") << int(zvtest::HostileHttp::Mode::EndlessWithLength);
    QTest::newRow("chunked") << int(zvtest::HostileHttp::Mode::EndlessChunked);
    QTest::newRow("neither") << int(zvtest::HostileHttp::Mode::EndlessPlain);
}

// A page that never ends is cut off at the page cap, and the server can send little more.
void TestPageFetch::endlessBody()
{
    QFETCH(int, mode);
    zvtest::HostileHttp server{zvtest::HostileHttp::Mode(mode)};
    PageFetch f;
    const auto r = run(f, menuUrl(server.port()), {server.portText(), "u", "p"});
    QVERIFY(r);
    QCOMPARE(r->trouble, LinkTrouble::TooLarge);
    // Giving up must also close the connection; otherwise the server would go on sending to a
    // client that no longer reads.
    QVERIFY2(server.settle(), "the server kept sending after the client gave up");
    qInfo("server sent %lld KiB", server.sent / 1024);
    // The 8 MiB above the cap allow for bytes that had left the server but were still in buffers
    // when the client stopped.
    QVERIFY(server.sent < PageFetch::kMaxPageBytes + 8 * 1024 * 1024);
}

// A redirect is a failure: the credentials never reach the other address. A proxy named in the
// environment is not used, and the viewer asks as the link does.
void TestPageFetch::noRedirectNoProxy()
{
    // Without a function of its own this server only counts who connects, and so does the proxy
    // below.
    RawServer elsewhere;
    zvtest::HostileHttp server{zvtest::HostileHttp::Mode::Redirect};
    server.location = "http://127.0.0.1:" + elsewhere.portText().toLatin1() + "/menu/25.05.2024.ini";
    RawServer proxy;
    // Set before the fetch object exists, so that it is in place whenever the proxy settings might
    // be read.
    qputenv("http_proxy", "http://127.0.0.1:" + proxy.portText().toLatin1());
    PageFetch f;
    const auto r = run(f, menuUrl(server.port()), {server.portText(), "school", "s3cret"});
    // Cleared before the first check: a failed QVERIFY leaves the test at once, and the variable
    // would stay set for the tests after it.
    qunsetenv("http_proxy");
    QVERIFY(r);
    QCOMPARE(r->trouble, LinkTrouble::Redirected);
    // Time for a stray connection to show up before the zeros are believed.
    QTest::qWait(200);
    QCOMPARE(elsewhere.connections, 0);
    QCOMPARE(proxy.connections, 0);
    QCOMPARE(server.requests.size(), 1);
    const QByteArray head = server.requests[0];
    // The credentials are in the very first request, without waiting for the server to ask. The
    // line breaks at both ends pin the whole header line, so nothing may be added to it.
    QVERIFY(head.contains("\r\nAuthorization: Basic " + QByteArray("school:s3cret").toBase64() + "\r\n"));
    QVERIFY(head.contains("\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"));
    QVERIFY(head.contains("\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"));
}

// A menu written as plain text keeps its lines; a page with markup goes as it is.
void TestPageFetch::plainTextKeepsLines()
{
    // Plain text goes into <pre>, which keeps its line breaks, and "&" is escaped so that it is
    // shown and not interpreted.
    QCOMPARE(pageHtml("Суп\r\nКаша & чай"), QString("<pre>Суп\r\nКаша &amp; чай</pre>"));
    QCOMPARE(pageHtml("<p>Суп</p>\nКаша"), QString("<p>Суп</p>\nКаша"));
    // A "<" followed by a space opens no tag, so this is still plain text and the sign is escaped.
    QCOMPARE(pageHtml("1 < 2\nда"), QString("<pre>1 &lt; 2\nда</pre>"));
    // An empty page stays empty and does not become an empty <pre>.
    QCOMPARE(pageHtml(""), QString());
}

// No widgets are needed here, only the event loop for the network, so the tests run without a
// display.
QTEST_GUILESS_MAIN(TestPageFetch)
#include "tst_pagefetch.moc"
