// The school server's board of classrooms: it keeps the latest report of each, bounded, across
// restarts; its requests hold to the reader's caps; the page and the JSON show reports escaped.
#include "schoolserver/schoolserver.h"
#include "schoolserver/statuspage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

using namespace zv;

namespace {
// Holds a whole header line with its CRLF, so passing an empty array in its place leaves a
// well-formed request that merely lacks credentials.
const QByteArray kAuth = "Authorization: Basic " + QByteArray("school:pw").toBase64() + "\r\n";

// The scheme is a parameter so that a second report from the same classroom can be told from the
// first.
StatusReport report(const QString &name, const QString &scheme = QStringLiteral("Смена"))
{
    StatusReport r;
    r.name = name;
    r.scheme = scheme;
    r.serverSource = true;
    r.intervalSeconds = 600;
    return r;
}

// Content-Length has to count bytes, not letters: "name=Кабинет 1\n" is 15 characters but 22 bytes
// in UTF-8, and a length of 15 would cut the name short.
QByteArray post(const QByteArray &body, const QByteArray &auth = kAuth)
{
    return "POST /status HTTP/1.1\r\nHost: x\r\n" + auth + "Content-Type: text/plain; charset=utf-8\r\nContent-Length: "
           + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

QByteArray get(const QByteArray &target, const QByteArray &auth = kAuth)
{
    return "GET " + target + " HTTP/1.1\r\nHost: x\r\n" + auth + "\r\n";
}

// The body starts four bytes after the first CRLF CRLF. The answer must hold that blank line:
// without it indexOf gives -1 and the result is the answer less its first three bytes.
QByteArray bodyOf(const QByteArray &answer)
{
    return answer.mid(answer.indexOf("\r\n\r\n") + 4);
}
} // namespace

// Each test that talks to a server starts its own, so a board count never carries over from an
// earlier test or data row. The root folder is shared but stays empty, since these tests ask only
// for what the server makes itself.
class TstStatusBoard : public QObject {
    Q_OBJECT
    QTemporaryDir root;

    // The whole answer to raw bytes sent to `port`, waited for by running the event loop.
    static QByteArray ask(quint16 port, const QByteArray &request, int waitMs = 6000)
    {
        // A SchoolServer made by a test runs on this same thread. A blocking wait on the socket
        // would stop it from reading the request, so everything here is driven by signals.
        QTcpSocket s;
        QByteArray answer;
        bool closed = false;
        connect(&s, &QTcpSocket::connected, &s, [&] { s.write(request); });
        connect(&s, &QTcpSocket::readyRead, &s, [&] { answer += s.readAll(); });
        // Only a disconnection ends the wait early. If the connection stays open, the caller gets
        // whatever has arrived after waitMs, which may be nothing.
        connect(&s, &QTcpSocket::disconnected, &s, [&] { closed = true; });
        s.connectToHost(QHostAddress::LocalHost, port);
        QElapsedTimer t;
        t.start();
        while (!closed && t.elapsed() < waitMs)
            QTest::qWait(10);
        return answer + s.readAll();
    }
    SchoolServer::Options options(const QString &stateDir = {}) const
    {
        SchoolServer::Options o;
        o.root = root.path();
        o.address = QHostAddress::LocalHost;
        o.user = "school";
        o.password = "pw";
        o.stateDir = stateDir;
        // One second is short enough for slowBodyDropped() to see the deadline pass and tell it
        // from its own, much longer wait.
        o.requestDeadlineMs = 1000;
        return o;
    }

private slots:
    // At most kMaxClassrooms: a new classroom pushes out the one heard from longest ago.
    void boundedByLeastRecentlyHeard()
    {
        StatusBoard board;
        QDateTime now(QDate(2026, 12, 14), QTime(8, 0), QTimeZone::utc());
        // The clock captures `now` by reference, so each addSecs() below moves the board's time.
        // Every classroom of the first round gets a second of its own, which leaves no tie about
        // who is oldest.
        board.clock = [&] { return now; };
        for (int i = 0; i < StatusBoard::kMaxClassrooms; ++i) {
            board.take(report(QString("room %1").arg(i)), "10.0.0.1");
            now = now.addSecs(1);
        }
        // The first heard speaks again: the second is now the oldest.
        board.take(report("room 0", "Вторая смена"), "10.0.0.2");
        now = now.addSecs(1);
        // The board is full here. "room 0" has just been renewed, so rooms 1, 2 and 3 are the
        // oldest, and the three newcomers must push out exactly those. The newcomers share one
        // time and must not push out each other.
        for (int i = 0; i < 3; ++i)
            board.take(report(QString("new %1").arg(i)), "10.0.0.3");
        QCOMPARE(board.size(), StatusBoard::kMaxClassrooms);
        QStringList names;
        for (const StatusBoard::Entry &e : board.entries()) {
            names << e.report.name;
            if (e.report.name == "room 0") {
                QCOMPARE(e.report.scheme, QString("Вторая смена"));   // the latest report, not the first
                QCOMPARE(e.address, QString("10.0.0.2"));
            }
        }
        for (const QString &gone : {"room 1", "room 2", "room 3"})
            QVERIFY2(!names.contains(gone), qPrintable(gone));
        // "room 4" is next in line to go, so its presence shows that no newcomer removed more than
        // one classroom.
        for (const QString &kept : {"room 0", "room 4", "new 0", "new 2"})
            QVERIFY2(names.contains(kept), qPrintable(kept));
    }

    // Written a moment after a change, read back whole by the next start; an unreadable file is
    // kept aside and the board starts empty.
    void persistsAcrossStarts()
    {
        QTemporaryDir state;
        // The path comes from the server's own function, so the test reads and damages the same
        // file a server with this state folder would use.
        const QString file = SchoolServer::boardFile(state.path());
        {
            // The inner block ends the first board before a second one opens the file. The wait
            // for the file stands inside the block, so the write must come from the running board
            // and not from its destruction.
            StatusBoard board;
            // An empty string means success. The file does not exist yet, so a missing file must
            // count as a first start and not as an error.
            QCOMPARE(board.open(file), QString());
            StatusReport r = report("Кабинет <12>");
            // The bell carries an offset of +3 hours to show that the offset survives the file:
            // 09:45 must come back as 09:45, whereas a time turned into UTC would read 06:45.
            r.lastBell = JournalEntry{QDateTime(QDate(2026, 12, 14), QTime(9, 45), QTimeZone(3 * 3600)), {}, "begin", {}, "звучит", 40};
            board.take(r, "10.0.0.12");
            board.take(report("Кабинет 13"), "10.0.0.13");
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(file), StatusBoard::kSaveDelayMs + 3000);
        }
        // The exact list also proves that the board writes nothing else beside its file.
        QCOMPARE(QDir(state.path()).entryList(QDir::Files), QStringList{"classrooms.json"});   // no temporary left
        StatusBoard again;
        QCOMPARE(again.open(file), QString());
        QCOMPARE(again.size(), 2);
        for (const StatusBoard::Entry &e : again.entries()) {
            // The entries are searched by name, so the check does not depend on the order in which
            // the board returns them.
            if (e.report.name != "Кабинет <12>")
                continue;
            QCOMPARE(e.address, QString("10.0.0.12"));
            // This must come before the two lines below, which dereference the optional.
            QVERIFY(e.report.lastBell);
            QCOMPARE(e.report.lastBell->onsetMs, std::optional<int>(40));
            QCOMPARE(e.report.lastBell->when.time(), QTime(9, 45));
        }

        QFile broken(file);
        QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The array and the object are opened but never closed, as in a file cut off in mid-write,
        // so it cannot parse as JSON.
        broken.write("{\"classrooms\": [");
        broken.close();
        StatusBoard fresh;
        // Here a non-empty string is wanted: the board has to report the unreadable file and still
        // be usable, with no entries.
        QVERIFY(!fresh.open(file).isEmpty());
        QCOMPARE(fresh.size(), 0);
        QVERIFY(QFileInfo::exists(file + ".bad"));
    }

    // The report's requests hold to the request reader's caps and need the account; the health
    // check needs none.
    void requests_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("status");
        QTest::newRow("report") << post("name=Кабинет 1\n") << QByteArray("200");
        QTest::newRow("report without credentials") << post("name=Кабинет 1\n", {}) << QByteArray("401");
        QTest::newRow("report without a name") << post("scheme=x\n") << QByteArray("400");
        // The body is sent in full here, so the refusal must reach a client that has written more
        // than the server accepts.
        QTest::newRow("report over the cap")
            << "POST /status HTTP/1.1\r\n" + kAuth + "Content-Length: 4097\r\n\r\n" + QByteArray(4097, 'x') << QByteArray("413");
        // Twenty digits exceed the largest unsigned 64-bit number, 18446744073709551615. A length
        // that overflows must still count as too large, and the answer must come without waiting
        // for the body.
        QTest::newRow("announced length over the cap, body never sent")
            << "POST /status HTTP/1.1\r\n" + kAuth + "Content-Length: 99999999999999999999\r\n\r\n" << QByteArray("413");
        QTest::newRow("no length") << "POST /status HTTP/1.1\r\n" + kAuth + "\r\nname=x\n" << QByteArray("411");
        // The chunked body itself is correct: 7 is the byte count of "name=x\n". It is refused
        // because the server wants a Content-Length.
        QTest::newRow("chunked")
            << "POST /status HTTP/1.1\r\n" + kAuth + "Transfer-Encoding: chunked\r\n\r\n7\r\nname=x\n\r\n0\r\n\r\n" << QByteArray("411");
        // The first length fits the body and the second is one too many. The server must not pick
        // either, so it answers as if no length had been given.
        QTest::newRow("two lengths") << "POST /status HTTP/1.1\r\n" + kAuth + "Content-Length: 7\r\nContent-Length: 8\r\n\r\nname=x\n"
                                     << QByteArray("411");
        QTest::newRow("post elsewhere") << "POST /zvonok/spisok.ini HTTP/1.1\r\n" + kAuth + "Content-Length: 0\r\n\r\n" << QByteArray("405");
        // The health check is the only row answered with 200 without credentials; the page and the
        // JSON below must refuse the same request form.
        QTest::newRow("health without credentials") << get("/health", {}) << QByteArray("200");
        QTest::newRow("page without credentials") << get("/status", {}) << QByteArray("401");
        QTest::newRow("json without credentials") << get("/status.json", {}) << QByteArray("401");
        QTest::newRow("page") << get("/status") << QByteArray("200");
        QTest::newRow("script") << get("/status.js") << QByteArray("200");
    }
    void requests()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, status);
        SchoolServer server;
        server.log = [](const QString &) {};
        QCOMPARE(server.listen(options()), QString());
        const QByteArray answer = ask(server.httpPort(), request);
        QVERIFY2(answer.startsWith("HTTP/1.1 " + status + " "), answer.left(300).constData());
        QVERIFY2(answer.contains("\r\nDate: "), "every answer carries the server's clock");
        // The comparison and the && bind tighter than ?:, so one entry is expected just for an
        // accepted POST and none otherwise. A report refused with 4xx must leave no trace on the
        // board, and a GET must not add to it.
        QCOMPARE(server.board().size(), request.startsWith("POST") && status == "200" ? 1 : 0);
    }

    // A report whose body never comes in full holds its connection no longer than the request's deadline.
    void slowBodyDropped()
    {
        SchoolServer server;
        server.log = [](const QString &) {};
        QCOMPARE(server.listen(options()), QString());
        QElapsedTimer clock;
        clock.start();
        // Five bytes of the announced hundred are sent, then nothing. The server's deadline is
        // 1000 ms and this wait 8000 ms, so a time under 4000 ms shows that the server closed the
        // connection and not that the client gave up.
        const QByteArray answer = ask(server.httpPort(), "POST /status HTTP/1.1\r\n" + kAuth + "Content-Length: 100\r\n\r\nname=", 8000);
        // An unfinished request is dropped without any status line.
        QVERIFY2(answer.isEmpty(), answer.constData());
        QVERIFY2(clock.elapsed() < 4000, QByteArray::number(clock.elapsed()));
        QCOMPARE(server.board().size(), 0);
    }

    // Reports from classrooms appear on the page and in the JSON, hostile fields escaped, the
    // red rows counted on the top line.
    void pageShowsReportsEscaped()
    {
        SchoolServer server;
        server.log = [](const QString &) {};
        QCOMPARE(server.listen(options()), QString());
        // Each field attacks another place: the name brings a script, the scheme an image tag and
        // control bytes, the trouble a quote to end an attribute. "\\n" sends a backslash and an
        // n, because a real line break would end the field. The empty audio is what makes this row
        // red.
        const QByteArray hostile = "name=<script>alert(1)</script>\n"
                                   "scheme=<img src=x onerror=alert(2)>\x01\x1b[31m\n"
                                   "trouble=\" onmouseover=\"alert(3)\\n<b>bold</b>\n"
                                   "audio=\n";
        QVERIFY(ask(server.httpPort(), post(hostile)).startsWith("HTTP/1.1 200 "));
        QVERIFY(ask(server.httpPort(), post("name=Кабинет 5\nbell.time=2026-12-14T09:45:00+03:00\nbell.kind=begin\n"
                                            "bell.result=звучит\nbell.onset=25\naudio=Динамики\n"))
                    .startsWith("HTTP/1.1 200 "));
        const QByteArray page = ask(server.httpPort(), get("/status"));
        QVERIFY(page.contains("Content-Type: text/html; charset=utf-8"));
        QVERIFY(page.contains("Content-Security-Policy: default-src 'none'; script-src 'self'"));
        const QString html = QString::fromUtf8(bodyOf(page));
        QVERIFY(html.contains("<title>Компьютеры</title>"));
        QVERIFY(!html.contains("<script>alert") && !html.contains("<img src=x") && !html.contains("<b>bold"));
        QVERIFY(html.contains("&lt;script&gt;alert(1)&lt;/script&gt;"));
        // The quotes become &quot; and cannot end an attribute. The escaped line break turns into
        // the page's own <br>, while the <b> that came with the report stays text.
        QVERIFY(html.contains("&quot; onmouseover=&quot;alert(3)<br>&lt;b&gt;bold&lt;/b&gt;"));
        // The control bytes from the scheme must be gone altogether, since HTML escaping alone
        // would leave them in.
        QVERIFY(!html.contains(QChar(0x1b)) && !html.contains(QChar(1)));
        // Red (no sound output) first, then the classroom in order, with its last bell.
        const QRegularExpression rows("<tr class=\"(\\w+)\" data-name=\"([^\"]*)\">(.*)</tr>");
        QStringList seen;
        // By default "." does not match a line break, so the greedy (.*) stops at the end of a
        // line. The pattern therefore relies on each table row standing on a line of its own.
        for (auto it = rows.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            seen << m.captured(1) + ":" + m.captured(2);
            if (m.captured(2) == "Кабинет 5")
                QVERIFY2(m.captured(3).contains("09:45:00 начало урока") && m.captured(3).contains("<td>звучит</td>"),
                         qPrintable(m.captured(3)));
        }
        // The first name is compared in its escaped form because the pattern reads the raw HTML.
        QCOMPARE(seen, (QStringList{"alarm:&lt;script&gt;alert(1)&lt;/script&gt;", "ok:Кабинет 5"}));
        QVERIFY(html.contains("Всего: 2. <span class=\"alarm-count\">Требуют внимания: 1.</span>"));
        QVERIFY(html.contains("<script src=\"/status.js\" defer></script>"));
        QVERIFY(!html.contains("http://") && !html.contains("https://"));   // nothing from elsewhere

        const QJsonObject json = QJsonDocument::fromJson(bodyOf(ask(server.httpPort(), get("/status.json")))).object();
        QCOMPARE(json["counts"].toObject()["total"].toInt(), 2);
        QCOMPARE(json["counts"].toObject()["alarm"].toInt(), 1);
        const QJsonArray list = json["classrooms"].toArray();
        QCOMPARE(list.size(), 2);
        // In the JSON the name comes back exactly as it was sent: HTML escaping belongs to the
        // page, and whoever displays this value has to escape it.
        QCOMPARE(list[0].toObject()["name"].toString(), QString("<script>alert(1)</script>"));
        QCOMPARE(list[0].toObject()["state"].toString(), QString("alarm"));
        // The list has the same order as the page, so index 1 is "Кабинет 5", whose report gave
        // bell.onset=25.
        QCOMPARE(list[1].toObject()["lastBell"].toObject()["onsetMs"].toInt(), 25);
    }

    // The program with --state-dir: a report taken before SIGTERM is on the page after a restart.
    void programKeepsTheBoard()
    {
        QTemporaryDir state, secrets;
        QFile password(secrets.filePath("password"));
        QVERIFY(password.open(QIODevice::WriteOnly));
        // The file ends with a line break, yet the requests log in with plain "pw", so the program
        // must not take the break as part of the password.
        password.write("pw\n");
        password.close();
        QVERIFY(password.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        // Port 0 lets the system choose a free port, which is then read from the program's
        // message. The result is 0 if no such message comes within ten seconds. The callers check
        // for that, because QVERIFY returns without a value and cannot stand in a lambda that
        // returns one.
        const auto start = [&](QProcess &p) -> quint16 {
            p.start(ZV_SERVER_PROGRAM, {"--folder", root.path(), "--listen", "127.0.0.1", "--tcp-port", "0", "--http-port",
                                        "0", "--user", "school", "--password-file", password.fileName(), "--state-dir",
                                        state.path()});
            QByteArray said;
            const QRegularExpression port("HTTP on port (\\d+)");
            QElapsedTimer t;
            t.start();
            // The output is collected across reads, since the message may arrive in pieces.
            while (!port.match(QString::fromLocal8Bit(said)).hasMatch() && t.elapsed() < 10000) {
                p.waitForReadyRead(100);
                said += p.readAllStandardError();
            }
            return quint16(port.match(QString::fromLocal8Bit(said)).captured(1).toUInt());
        };
        {
            QProcess p;
            const quint16 port = start(p);
            QVERIFY2(port, "the server did not start");
            QVERIFY(ask(port, post("name=Кабинет 7\nscheme=Первая смена\n")).startsWith("HTTP/1.1 200 "));
            p.terminate();   // before the board's write was due: the end writes it
            QVERIFY(p.waitForFinished(10000));
            // A process killed by SIGTERM itself would count as CrashExit on Unix. NormalExit
            // shows that the program caught the signal and ended in its own way, which gives it
            // the chance to save.
            QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        }
        QProcess p;
        // The second run asks for port 0 again and may get another one, so the port must be read
        // anew.
        const quint16 port = start(p);
        QVERIFY2(port, "the server did not start again");
        const QByteArray json = bodyOf(ask(port, get("/status.json")));
        QVERIFY2(json.contains("\"name\": \"Кабинет 7\"") && json.contains("\"scheme\": \"Первая смена\""), json.constData());
        p.terminate();
        QVERIFY(p.waitForFinished(10000));

        // A state folder that cannot be used stops the start with a message.
        QProcess bad;
        // The folder "missing" is never created, and the program must refuse it at the start and
        // not create it or run without saving.
        bad.start(ZV_SERVER_PROGRAM, {"--folder", root.path(), "--user", "school", "--password-file", password.fileName(),
                                      "--state-dir", state.filePath("missing")});
        QVERIFY(bad.waitForFinished(10000));
        QCOMPARE(bad.exitCode(), 2);
        QVERIFY(bad.readAllStandardError().contains("state folder"));
    }
};

// The guiless main sets up a QCoreApplication, which gives the sockets an event loop and needs no
// display.
QTEST_GUILESS_MAIN(TstStatusBoard)
#include "tst_statusboard.moc"
