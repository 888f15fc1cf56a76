// The server link on loopback: against the project's own school server and small hostile servers.
#include "common/rawserver.h"
#include "common/sanitizers.h"
#include "core/daysoff.h"
#include "core/specialdays.h"
#include "core/textfile.h"
#include "schoolserver/schoolserver.h"
#include "link/serverlink.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace zv;
using zvtest::RawServer;

namespace {

QByteArray listBytes(const QStringList &names)
{
    QByteArray b = toAnsi("Уроки закончились.\r\n\r\n---\r\nУроки еще не начались. Ожидайте.\r\n\r\n---\r\n");
    for (const QString &n : names)
        b += toAnsi(n) + "\r\n";
    return b;
}

QByteArray schemeBytes(const QString &lesson)
{
    QByteArray b;
    for (int r = 0; r < 10; ++r)
        b += (r == 0 ? lesson.toLatin1() : QByteArray(" :").repeated(42)) + "\r\n";
    return b;
}

// The project's school server over a temporary folder, started on free ports.
struct School {
    explicit School(const QStringList &names) { schemes(names); }

    QTemporaryDir root;
    std::unique_ptr<SchoolServer> server;
    QStringList log;
    quint16 tcpPort = 0;

    void file(const QString &rel, const QByteArray &bytes)
    {
        const QString path = root.filePath(rel);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void schemes(const QStringList &names)
    {
        file("zvonok/spisok.ini", listBytes(names));
        for (const QString &n : names)
            if (refusedNameReason(n).isEmpty())
                file("zvonok/" + n + ".ini", schemeBytes("8:00:" + QString::number(n.size()) + ":"));
    }
    void start(const QString &password = "s3cret")
    {
        server = std::make_unique<SchoolServer>();
        server->log = [this](const QString &l) { log << l; };
        SchoolServer::Options o;
        o.root = root.path();
        o.address = QHostAddress::LocalHost;
        o.tcpPort = tcpPort;
        o.user = "school";
        o.password = password;
        const QString err = server->listen(o);
        QVERIFY2(err.isEmpty(), qPrintable(err));
        tcpPort = server->tcpPort();
    }
    QString port() const { return QString::number(tcpPort); }
};

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

ServerLink::Timing quick()
{
    ServerLink::Timing t;
    t.pollMs = 20;
    t.retryMs = 200;
    t.replyMs = 1000;
    t.refreshMs = 60000;
    t.stallMs = 500;
    return t;
}

// The greeting server of a test: answers "conecZvon" with `reply` (the HTTP port filled in).
RawServer::Handler greeter(std::function<QByteArray()> reply)
{
    return [reply](QTcpSocket *s, const QByteArray &seen) {
        if (seen.endsWith("\r\n"))
            s->write(reply());
    };
}

// A greeting server that sends the classrooms to `http` with the credentials u / p.
template<typename Http>
RawServer::Handler greeterFor(const Http &http)
{
    return greeter([&http] { return "conec$" + QByteArray::number(http.port()) + "$$$$$$$u$p$"; });
}

// An HTTP server that has none of the files.
void notFound(QTcpSocket *s, const QByteArray &seen)
{
    if (seen.contains("\r\n\r\n"))
        s->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
}

// A link from the test's program folder to a server on 127.0.0.1, on the quick timing unless told
// otherwise, and spies on what it tells, all listening before it starts.
struct Link {
    explicit Link(const QString &folder, const ServerLink::Timing &timing = quick()) : link(folder)
    {
        link.setTiming(timing);
    }
    void start(const QString &port, bool keepList = false) { link.start("127.0.0.1", port, keepList); }

    ServerLink link;
    QSignalSpy stored{&link, &ServerLink::listStored};
    QSignalSpy missing{&link, &ServerLink::listMissing};
    QSignalSpy waiting{&link, &ServerLink::waiting};
    QSignalSpy problem{&link, &ServerLink::problem};
    QSignalSpy trouble{&link, &ServerLink::trouble};
};

} // namespace

class TstServerLink : public QObject {
    Q_OBJECT
    QTemporaryDir prog;
    QString serverDir() const { return prog.filePath("server"); }
    void emptyServerDir() const
    {
        QDir(serverDir()).removeRecursively();
        QDir().mkpath(serverDir());
    }

private slots:
    void init() { emptyServerDir(); }

    // The whole exchange with the project's server: stored bytes and the URLs the server saw.
    void downloadsListAndSchemes()
    {
        School school({"Обычный день", "Короткий"});
        school.start();
        Link l(prog.path());
        l.start(school.port());
        QVERIFY(l.stored.wait(5000));
        QCOMPARE(readFile(serverDir() + "/spisok.ini"), readFile(school.root.filePath("zvonok/spisok.ini")) + "\r\n");
        QCOMPARE(readFile(serverDir() + "/Обычный день.ini"), schemeBytes("8:00:12:") + "\r\n");
        QCOMPARE(readFile(serverDir() + "/Короткий.ini"), schemeBytes("8:00:8:") + "\r\n");
        QCOMPARE(l.link.state(), ServerLink::State::RefreshWait);
        QCOMPARE(l.link.credentials().portHttp, QString::number(school.server->httpPort()));
        QCOMPARE(l.link.credentials().user, QString("school"));
        QVERIFY(l.link.hasList());
        QVERIFY(!l.link.onStoredCopy());
        const QString seen = school.log.join('\n');
        QVERIFY2(seen.contains("GET /zvonok/spisok.ini 200"), qPrintable(seen));
        QVERIFY2(seen.contains("GET /zvonok/%D0%9E%D0%B1%D1%8B%D1%87%D0%BD%D1%8B%D0%B9%20%D0%B4%D0%B5%D0%BD%D1%8C.ini 200"),
                 qPrintable(seen));
        QVERIFY2(!seen.contains("s3cret"), "the password reached the server's log");
    }

    // What goes over the wire: the greeting's 11 bytes, the request line and headers.
    void greetingAndHeaders()
    {
        RawServer http([](QTcpSocket *s, const QByteArray &seen) {
            if (!seen.contains("\r\n\r\n"))
                return;
            s->write(seen.startsWith("GET /zvonok/spisok.ini ") ? zvtest::httpOk(listBytes({"Тест день"}))
                                                                 : zvtest::httpOk(schemeBytes("8:00:")));
            s->disconnectFromHost();
        });
        RawServer tcp(greeterFor(http));
        Link l(prog.path());
        l.start(tcp.portText());
        QVERIFY(l.stored.wait(5000));
        QCOMPARE(tcp.received.first(), QByteArray("conecZvon\r\n"));
        QCOMPARE(http.received.size(), 4);
        const QByteArray list = http.received[0], scheme = http.received[1], daysOff = http.received[2],
                         specialDays = http.received[3];
        QVERIFY2(list.startsWith("GET /zvonok/spisok.ini HTTP/1.1\r\n"), list.constData());
        QVERIFY2(scheme.startsWith("GET /zvonok/%D0%A2%D0%B5%D1%81%D1%82%20%D0%B4%D0%B5%D0%BD%D1%8C.ini HTTP/1.1\r\n"),
                 scheme.constData());
        QVERIFY2(daysOff.startsWith("GET /zvonok/kanikuly.ini HTTP/1.1\r\n"), daysOff.constData());
        QVERIFY2(specialDays.startsWith("GET /zvonok/osobye.ini HTTP/1.1\r\n"), specialDays.constData());
        for (const QByteArray &req : {list, scheme, daysOff, specialDays}) {
            QVERIFY(req.contains("\r\nAuthorization: Basic " + QByteArray("u:p").toBase64() + "\r\n"));
            QVERIFY(req.contains("\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"));
            QVERIFY(req.contains("\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"));
        }
    }

    // Replies of odd shapes: whether a list request follows and what it carries.
    void replyShapes_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");   // "%1" is the HTTP port; 250 ms apart
        QTest::addColumn<bool>("closeAtOnce");
        QTest::addColumn<QByteArray>("credentials");   // "" when no request may come
        QTest::newRow("in three pieces") << QList<QByteArray>{"conec$%1$", "$$$$$$u", "$p$"} << false << QByteArray("u:p");
        QTest::newRow("wrong letter case") << QList<QByteArray>{"Conec$%1$$$$$$$u$p$"} << false << QByteArray();
        QTest::newRow("port with a path") << QList<QByteArray>{"conec$%1/x?$$$$$$$u$p$"} << false << QByteArray();
        QTest::newRow("port with a host") << QList<QByteArray>{"conec$@127.0.0.1:%1$$$$$$$u$p$"} << false << QByteArray();
        QTest::newRow("ends after field 1") << QList<QByteArray>{"conec$%1$"} << false << QByteArray();
        QTest::newRow("more than ten fields") << QList<QByteArray>{"conec$%1$$$$$$$u$p$x$y$"} << false << QByteArray("u:p");
        QTest::newRow("closed right after") << QList<QByteArray>{"conec$%1$$$$$$$u$p$"} << true << QByteArray("u:p");
    }
    void replyShapes()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(bool, closeAtOnce);
        QFETCH(QByteArray, credentials);
        RawServer http(notFound);
        for (QByteArray &p : pieces)
            p.replace("%1", QByteArray::number(http.port()));
        RawServer tcp(zvtest::splitGreeter(pieces, 250));
        if (closeAtOnce)
            tcp.handler = [&](QTcpSocket *s, const QByteArray &) {
                s->write(pieces.first());
                s->disconnectFromHost();
            };
        Link l(prog.path());
        l.start(tcp.portText());
        if (credentials.isEmpty()) {
            // A failed exchange, as if nobody had answered: the waiting text, and a new try soon.
            QVERIFY(l.waiting.wait(3000));
            QCOMPARE(l.link.state(), ServerLink::State::Retrying);
            QCOMPARE(http.connections, 0);
            return;
        }
        QVERIFY(l.missing.wait(3000));
        QCOMPARE(http.received.size(), 1);
        QVERIFY2(http.received[0].contains("\r\nAuthorization: Basic " + credentials.toBase64() + "\r\n"),
                 http.received[0].constData());
    }

    // A server that takes the connection and never answers: after the reply time the link gives
    // up, rings from the stored copy or shows the waiting text, and tries again on a new connection.
    void silentServer_data()
    {
        QTest::addColumn<bool>("storedCopy");
        QTest::newRow("no stored copy") << false;
        QTest::newRow("stored copy") << true;
    }
    void silentServer()
    {
        QFETCH(bool, storedCopy);
        if (storedCopy) {
            QVERIFY(writeFileAtomically(serverDir() + "/spisok.ini", listBytes({"Один"})).isEmpty());
            QVERIFY(writeFileAtomically(serverDir() + "/Один.ini", schemeBytes("8:00:")).isEmpty());
        }
        RawServer tcp;   // frozen
        Link l(prog.path());
        QSignalSpy loaded(&l.link, &ServerLink::storedCopyLoaded);
        QSignalSpy inUse(&l.link, &ServerLink::storedCopyInUse);
        l.start(tcp.portText());
        QCOMPARE(loaded.size(), storedCopy ? 1 : 0);   // at once, before any answer
        QTRY_VERIFY_WITH_TIMEOUT((storedCopy ? inUse.size() : l.waiting.size()) == 1, 3000);
        QCOMPARE(l.link.state(), ServerLink::State::Retrying);
        QCOMPARE(tcp.received.first(), greeting());
        QTRY_VERIFY_WITH_TIMEOUT(tcp.connections == 2, 3000);   // the retry
        QCOMPARE(l.link.hasList(), storedCopy);
    }

    // Names that would leave server/ or overwrite the list are neither requested nor stored; the
    // list is stored as it came.
    void refusedNames()
    {
        School school({"Хороший", "..", "spisok", "a/b", "Второй"});
        school.file("zvonok/...ini", "outside");
        school.start();
        Link l(prog.path());
        l.start(school.port());
        QVERIFY(l.stored.wait(5000));
        QCOMPARE(l.stored.first().first().toStringList().size(), 3);
        QCOMPARE(QDir(serverDir()).entryList(QDir::Files, QDir::Name), QStringList({"spisok.ini", "Второй.ini", "Хороший.ini"}));
        QCOMPARE(readFile(serverDir() + "/spisok.ini"), readFile(school.root.filePath("zvonok/spisok.ini")) + "\r\n");
        QCOMPARE(school.log.filter(" GET ").size(), 5);   // the list, the two good schemes, kanikuly.ini, osobye.ini
        QCOMPARE(l.problem.size(), 1);
        const QString text = l.problem.first().first().toString();
        for (const char *name : {"..", "spisok", "a/b"})
            QVERIFY2(text.contains(QString("«%1»").arg(name)), qPrintable(text));

        // The refresh brings the same names: no second message.
        ServerLink::Timing t = quick();
        t.refreshMs = 100;
        l.link.setTiming(t);
        l.start(school.port());
        QVERIFY(l.stored.wait(5000));
        QCOMPARE(l.problem.size(), 2);   // a new start tells again
        QTRY_VERIFY_WITH_TIMEOUT(l.stored.size() >= 4, 3000);
        QCOMPARE(l.problem.size(), 2);
    }

    // A download the program could not read once stored (a line over its limit, too many bytes
    // with the line end added, days off without a single date) is refused: the copy in server/
    // rings on. For the list it is a failed download; a scheme is skipped and the list comes in;
    // the days off are told once while the server serves them so, not at every refresh.
    void unreadableDownloadKeepsTheStoredCopy_data()
    {
        QTest::addColumn<QString>("file");   // the file of the server's folder that goes bad
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("list: a line over 4096 characters") << "spisok.ini" << QByteArray(5000, 'x') + "\r\n" + listBytes({"Один"});
        QByteArray full = listBytes({"Один"});
        full += QByteArray(1024 * 1024 - full.size(), '\n');   // as much as a body may be
        QTest::newRow("list: 1 MiB, over the limit with the line end added") << "spisok.ini" << full;
        QTest::newRow("scheme: a line over 4096 characters") << "Один.ini" << QByteArray(5000, '8') + "\r\n";
        QTest::newRow("days off: a line over 4096 characters") << "kanikuly.ini" << QByteArray(5000, '1') + "\r\n04.11.2026\r\n";
        QByteArray days = QByteArray("04.11.2026\r\n");
        days += QByteArray(1024 * 1024 - days.size(), '\n');
        QTest::newRow("days off: 1 MiB, over the limit with the line end added") << "kanikuly.ini" << days;
        QTest::newRow("days off: 300 000 lines without a date") << "kanikuly.ini" << QByteArray("x\r\n").repeated(300000);
        QTest::newRow("days off: an error page") << "kanikuly.ini" << QByteArray("<html><body>Internal Server Error</body></html>");
        QTest::newRow("special days: an error page") << "osobye.ini" << QByteArray("<html><body>Internal Server Error</body></html>");
        QTest::newRow("special days: a line over 4096 characters") << "osobye.ini" << QByteArray(5000, '1') + "\r\n04.11.2026 | тихо\r\n";
    }
    void unreadableDownloadKeepsTheStoredCopy()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        School school({"Один"});
        school.file("zvonok/kanikuly.ini", toAnsi("29.12.2026-11.01.2027 Зимние каникулы\r\n"));
        school.file("zvonok/osobye.ini", toAnsi("24.12.2026 | схема Один | Предпраздничный день\r\n"));
        school.start();
        Link l(prog.path());
        l.start(school.port());
        QVERIFY(l.stored.wait(5000));
        const QString copy = serverDir() + "/" + file;
        const QByteArray good = readFile(copy);
        QVERIFY(readAnsiLines(copy).ok);
        QCOMPARE(l.problem.size(), 0);

        school.file("zvonok/" + file, bytes);
        ServerLink::Timing t = quick();
        const bool calendar = file == "kanikuly.ini" || file == "osobye.ini";
        if (calendar)
            t.refreshMs = 100;   // refreshes follow at once, bringing the same file
        l.link.setTiming(t);
        l.start(school.port(), true);   // "Обновить"
        if (file == "spisok.ini") {
            QVERIFY(l.trouble.wait(5000));
            QCOMPARE(l.trouble.first().first().value<LinkTrouble>(), LinkTrouble::TooLarge);
            QCOMPARE(l.stored.size(), 1);
        } else {
            QVERIFY(l.stored.wait(5000));
        }
        QCOMPARE(readFile(copy), good);
        if (!calendar)
            return;
        QCOMPARE(l.problem.size(), 1);
        const QString text = l.problem.first().first().toString();
        QVERIFY2(text.startsWith("Файл " + file + " на сервере не принят: ") && text.contains("остаются прежние"),
                 qPrintable(text));
        QVERIFY(!text.contains(prog.path()));
        // The refreshes bring the same file: nothing more is told.
        QTRY_VERIFY_WITH_TIMEOUT(l.stored.size() >= 4, 5000);
        QCOMPARE(l.problem.size(), 1);
        QCOMPARE(readFile(copy), good);
    }

    // A list the server cannot serve: the next try waits for the refresh, not the short retry.
    void listFailureWaitsForRefresh()
    {
        RawServer http(notFound);
        RawServer tcp(greeterFor(http));
        Link l(prog.path());   // retry 200 ms, refresh a minute
        l.start(tcp.portText());
        QVERIFY(l.missing.wait(3000));
        QTest::qWait(1000);
        QCOMPARE(tcp.connections, 1);
        QCOMPARE(http.connections, 1);
        QCOMPARE(l.link.state(), ServerLink::State::RefreshWait);
    }

    void endlessBody_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("with length") << int(zvtest::HostileHttp::Mode::EndlessWithLength);
        QTest::newRow("chunked") << int(zvtest::HostileHttp::Mode::EndlessChunked);
        QTest::newRow("neither") << int(zvtest::HostileHttp::Mode::EndlessPlain);
    }
    // A list that never ends: cut off at 1 MiB, nothing kept, the process does not grow with it.
    void endlessBody()
    {
        QFETCH(int, mode);
        zvtest::HostileHttp http{zvtest::HostileHttp::Mode(mode)};
        RawServer tcp(greeterFor(http));
        ServerLink::Timing t = quick();
        t.stallMs = 5000;
        Link l(prog.path(), t);
        const qint64 before = zvtest::residentBytes();
        l.start(tcp.portText());
        QVERIFY(l.missing.wait(8000));
        const qint64 growth = zvtest::residentBytes() - before;
        QVERIFY2(http.settle(), "the server kept sending after the client gave up");
        qInfo("server sent %lld KiB, resident memory grew %lld KiB", http.sent / 1024, growth / 1024);
        QVERIFY(http.sent < 8 * 1024 * 1024);
        QVERIFY(!zvtest::kResidentMemoryMeasured || growth < 10 * 1024 * 1024);
        QVERIFY(!QFile::exists(serverDir() + "/spisok.ini"));
    }

    // A server that accepts and then says nothing: the request ends at the time-out; a loaded list stays.
    void stalledServer()
    {
        int answered = 0;
        RawServer http([&](QTcpSocket *s, const QByteArray &seen) {
            if (!seen.contains("\r\n\r\n") || answered >= 2)
                return;   // stalls from the third request on
            ++answered;
            s->write(seen.startsWith("GET /zvonok/spisok.ini ") ? zvtest::httpOk(listBytes({"Один"}))
                                                                 : zvtest::httpOk(schemeBytes("8:00:")));
            s->disconnectFromHost();
        });
        RawServer tcp(greeterFor(http));
        ServerLink::Timing t = quick();
        t.refreshMs = 300;
        Link l(prog.path(), t);
        l.start(tcp.portText());
        QVERIFY(l.stored.wait(3000));
        QVERIFY(l.trouble.wait(3000));   // the refresh's list request stalled
        QCOMPARE(l.trouble.first().first().value<LinkTrouble>(), LinkTrouble::TimedOut);
        QVERIFY(l.link.hasList());
        QCOMPARE(l.missing.size(), 0);
        QCOMPARE(readFile(serverDir() + "/Один.ini"), schemeBytes("8:00:") + "\r\n");

        // With nothing loaded the stall reads as a missing list.
        l.link.stop();
        emptyServerDir();
        l.start(tcp.portText());
        QVERIFY(l.missing.wait(3000));
    }

    // A greeting reply over 64 KiB is refused before any download.
    void oversizedReply()
    {
        RawServer tcp(greeter([] { return "conec$1$" + QByteArray(70 * 1024, 'x'); }));
        Link l(prog.path());
        l.start(tcp.portText());
        QVERIFY(l.problem.wait(3000));
        QCOMPARE(l.link.state(), ServerLink::State::RefreshWait);
    }

    // Credentials the HTTP service does not accept: 401, the list is missing.
    void wrongCredentials()
    {
        School school({"Один"});
        school.start("right");
        RawServer tcp(greeter([&] { return "conec$" + QByteArray::number(school.server->httpPort()) + "$$$$$$$school$wrong$"; }));
        Link l(prog.path());
        l.start(tcp.portText());
        QVERIFY(l.missing.wait(3000));
        QVERIFY2(school.log.join('\n').contains("GET /zvonok/spisok.ini 401"), qPrintable(school.log.join('\n')));
    }

    // No server: the waiting text and a new attempt every retry interval; with a server, a refresh
    // every refresh interval.
    void retryAndRefresh()
    {
        Link l(prog.path());
        QSignalSpy none(&l.link, &ServerLink::noServerData);
        l.start("");
        QCOMPARE(none.size(), 1);
        QCOMPARE(l.link.state(), ServerLink::State::Idle);

        l.start(QString::number(zvtest::closedPort()));
        QTRY_VERIFY_WITH_TIMEOUT(l.waiting.size() >= 3, 2000);   // at once, then each 200 ms
        QCOMPARE(l.link.state(), ServerLink::State::Retrying);

        School school({"Один"});
        school.start();
        ServerLink::Timing t = quick();
        t.refreshMs = 300;
        l.link.setTiming(t);
        QSignalSpy refreshing(&l.link, &ServerLink::refreshing);
        l.start(school.port());
        QTRY_VERIFY_WITH_TIMEOUT(l.stored.size() >= 3, 3000);
        QVERIFY(refreshing.size() >= 2);
        l.link.stop();
        QCOMPARE(l.link.state(), ServerLink::State::Idle);
    }

    // A file that cannot be written: the others are stored, the old copy stays, a message says which.
    void failedWrite()
    {
        School school({"Один", "Два"});
        school.start();
        QVERIFY(QDir().mkpath(serverDir() + "/Один.ini"));   // a folder where the file should go
        Link l(prog.path());
        l.start(school.port());
        QVERIFY(l.stored.wait(5000));
        QVERIFY(QFileInfo(serverDir() + "/Один.ini").isDir());
        QCOMPARE(readFile(serverDir() + "/Два.ini"), schemeBytes("8:00:3:") + "\r\n");
        QCOMPARE(l.problem.size(), 1);
        const QString text = l.problem.first().first().toString();
        QVERIFY2(text.contains("Один.ini") && text.contains("прежние копии"), qPrintable(text));
        QVERIFY(!text.contains("s3cret"));
    }

    // The server is away at start: the list stored by an earlier exchange rings until it answers.
    void storedCopy()
    {
        School school({"Один"});
        school.start();
        {
            Link first(prog.path());
            first.start(school.port());
            QVERIFY(first.stored.wait(5000));
        }
        school.server.reset();
        const QDateTime when = QFileInfo(serverDir() + "/spisok.ini").lastModified();

        Link l(prog.path());
        QSignalSpy copy(&l.link, &ServerLink::storedCopyInUse);
        l.start(school.port());
        QTRY_VERIFY_WITH_TIMEOUT(copy.size() >= 1, 2000);
        QCOMPARE(copy.first().first().toDateTime(), when);
        QVERIFY(l.link.onStoredCopy());
        QTRY_VERIFY_WITH_TIMEOUT(copy.size() >= 3, 2000);   // each retry; the windows tell it once
        QCOMPARE(l.waiting.size(), 0);

        school.start();   // back on the same port
        QVERIFY(l.stored.wait(3000));
        QVERIFY(!l.link.onStoredCopy());
    }

    // The days without bells come with the list; a server without them has none, and a copy
    // stored from an earlier exchange goes too.
    void daysOff_data()
    {
        QTest::addColumn<QByteArray>("onServer");   // empty: no such file
        QTest::addColumn<bool>("storedBefore");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("stored");    // the periods in server/, as lines; none when no file
        QTest::addColumn<int>("badLines");           // lines of the stored file skipped by the reader
        QTest::newRow("on the server") << toAnsi("04.11.2026 День народного единства\r\n29.12.2026-11.01.2027 Зимние каникулы")
                                       << false << "200"
                                       << QStringList{"04.11.2026 День народного единства", "29.12.2026-11.01.2027 Зимние каникулы"} << 0;
        QTest::newRow("replaces the stored copy") << QByteArray("09.03.2026\r\n") << true << "200" << QStringList{"09.03.2026"} << 0;
        QTest::newRow("bad lines among periods: stored, read for its periods")
            << QByteArray("1.05.2027\r\n09.03.2026\r\nx\r\n") << true << "200" << QStringList{"09.03.2026"} << 2;
        QTest::newRow("blank: no days without bells") << QByteArray("\r\n") << true << "200" << QStringList{} << 0;
        QTest::newRow("not on the server") << QByteArray() << false << "404" << QStringList{} << 0;
        QTest::newRow("not on the server: stored copy removed") << QByteArray() << true << "404" << QStringList{} << 0;
    }
    void daysOff()
    {
        QFETCH(QByteArray, onServer);
        QFETCH(bool, storedBefore);
        QFETCH(QString, status);
        QFETCH(QStringList, stored);
        QFETCH(int, badLines);
        School school({"Один"});
        if (!onServer.isEmpty())
            school.file("zvonok/kanikuly.ini", onServer);
        school.start();
        const QString path = serverDir() + "/kanikuly.ini";
        if (storedBefore)
            QVERIFY(writeAnsiLines(path, {"01.06.2026-31.08.2026 Летние каникулы"}).isEmpty());

        Link l(prog.path());
        l.start(school.port());
        QVERIFY(l.stored.wait(5000));
        QCOMPARE(l.problem.size(), 0);
        QVERIFY(l.link.hasList());
        const QString seen = school.log.join('\n');
        QVERIFY2(seen.contains("GET /zvonok/kanikuly.ini " + status), qPrintable(seen));

        const DaysOffFile f = readDaysOff(path);
        QCOMPARE(f.exists, status == "200");
        QStringList lines;
        for (const DayOffPeriod &p : f.periods)
            lines << dayOffLine(p);
        QCOMPARE(lines, stored);
        QCOMPARE(f.badLineCount, badLines);
    }

    // Special days come after the days without bells, by the same rules: stored, or removed when
    // the server has none.
    void specialDays()
    {
        School school({"Один"});
        school.file("zvonok/osobye.ini", toAnsi("24.12.2026 | схема Один | Предпраздничный день\r\n"));
        school.start();
        const QString path = serverDir() + "/osobye.ini";
        Link l(prog.path());
        l.start(school.port());
        QVERIFY(l.stored.wait(5000));
        QCOMPARE(l.problem.size(), 0);
        const SpecialDaysFile f = readSpecialDays(path);
        QCOMPARE(f.entries.size(), 1);
        QCOMPARE(specialDayLine(f.entries[0]), QString("24.12.2026 | схема Один | Предпраздничный день"));
        QVERIFY2(school.log.join('\n').contains("GET /zvonok/osobye.ini 200"), qPrintable(school.log.join('\n')));

        QVERIFY(QFile::remove(school.root.filePath("zvonok/osobye.ini")));
        l.start(school.port(), true);
        QVERIFY(l.stored.wait(5000));
        QVERIFY2(school.log.join('\n').contains("GET /zvonok/osobye.ini 404"), qPrintable(school.log.join('\n')));
        QVERIFY(!QFileInfo::exists(path));
    }
};

QTEST_GUILESS_MAIN(TstServerLink)
#include "tst_serverlink.moc"
