// The school server answers only what it should: GET of files inside its folder, with credentials.
#include "server/schoolserver.h"
#include "server/serverproto.h"

#include <QTcpSocket>
#include <QTest>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using namespace zv;

// One server, started in initTestCase(), serves all the tests, and its log grows across them. The
// two temporary folders are separate, so whatever lies in `outside` can be reached only by leaving
// the served root.
class TstSchoolServer : public QObject {
    Q_OBJECT
    QTemporaryDir outside, root;
    SchoolServer server;
    QStringList log;

    // Sends raw bytes to the HTTP port and returns the whole answer.
    QByteArray ask(const QByteArray &request, quint16 port = 0)
    {
        // The server runs in this thread: wait by running the event loop, never by blocking.
        QTcpSocket s;
        QByteArray answer;
        bool closed = false;
        connect(&s, &QTcpSocket::connected, &s, [&] { s.write(request); });
        connect(&s, &QTcpSocket::readyRead, &s, [&] { answer += s.readAll(); });
        connect(&s, &QTcpSocket::disconnected, &s, [&] { closed = true; });
        // Port 0 stands for the shared server's HTTP port, which is known only after listen().
        s.connectToHost(QHostAddress::LocalHost, port ? port : server.httpPort());
        QElapsedTimer t;
        t.start();
        while (!closed && t.elapsed() < 3000)
            QTest::qWait(10);
        return answer + s.readAll();
    }
    // Takes the whole value of the Authorization header, so rows with a wrong password differ from
    // a good request in nothing else.
    static QByteArray get(const QByteArray &target, const QByteArray &auth = "Basic " + QByteArray("school:pw").toBase64())
    {
        return "GET " + target + " HTTP/1.1\r\nHost: x\r\nAuthorization: " + auth + "\r\n\r\n";
    }

private slots:
    void initTestCase()
    {
        QDir(root.path()).mkpath("zvonok/sub");
        QFile f(root.filePath("zvonok/spisok.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("list\r\n");
        f.close();
        QFile secret(outside.filePath("secret.ini"));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        // The word "secret" is the marker that answers() looks for in every answer.
        secret.write("secret");
        secret.close();
        QVERIFY(QFile::link(outside.filePath("secret.ini"), root.filePath("zvonok/link.ini")));
        // This link stays inside the root and must be served, so the server has to judge a link by
        // where it leads and not refuse all of them.
        QVERIFY(QFile::link(root.filePath("zvonok/spisok.ini"), root.filePath("zvonok/inside.ini")));
        // Opening a FIFO for reading blocks until someone writes to it. The server shares this
        // thread, so opening it that way would hang the whole test.
        QCOMPARE(mkfifo(root.filePath("zvonok/fifo.ini").toLocal8Bit().constData(), 0600), 0);
        server.log = [this](const QString &l) { log << l; };
        SchoolServer::Options o;
        o.root = root.path();
        o.address = QHostAddress::LocalHost;
        o.user = "school";
        o.password = "pw";
        QCOMPARE(server.listen(o), QString());
    }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("status");
        QTest::newRow("the list") << get("/zvonok/spisok.ini") << QByteArray("200");
        QTest::newRow("no credentials") << QByteArray("GET /zvonok/spisok.ini HTTP/1.1\r\n\r\n") << QByteArray("401");
        QTest::newRow("wrong password") << get("/zvonok/spisok.ini", "Basic " + QByteArray("school:pW").toBase64()) << QByteArray("401");
        // A comparison that stopped at the end of the shorter password would let "p" pass for
        // "pw".
        QTest::newRow("password prefix") << get("/zvonok/spisok.ini", "Basic " + QByteArray("school:p").toBase64()) << QByteArray("401");
        // From zvonok the first ".." leads to the root and the second one out of it. The next rows
        // hide the same climb behind percent codes, which have to be decoded before the path is
        // judged.
        QTest::newRow("dot dot") << get("/zvonok/../../secret.ini") << QByteArray("404");
        QTest::newRow("encoded dot dot") << get("/zvonok/%2e%2e/%2E%2E/secret.ini") << QByteArray("404");
        QTest::newRow("encoded slash") << get("/zvonok%2f..%2f..%2fsecret.ini") << QByteArray("404");
        QTest::newRow("backslash") << get("/zvonok\\..\\spisok.ini") << QByteArray("404");
        QTest::newRow("link out") << get("/zvonok/link.ini") << QByteArray("404");
        QTest::newRow("link inside") << get("/zvonok/inside.ini") << QByteArray("200");
        QTest::newRow("folder") << get("/zvonok/") << QByteArray("404");
        QTest::newRow("folder without slash") << get("/zvonok/sub") << QByteArray("404");
        QTest::newRow("fifo") << get("/zvonok/fifo.ini") << QByteArray("404");
        // %00 decodes to a zero byte. A path handed on as a C string would end there and name the
        // real list.
        QTest::newRow("control byte") << get("/zvonok/spisok.ini%00") << QByteArray("404");
        // This request has no credentials and still gets 405, not 401, so the method is judged
        // first.
        QTest::newRow("post") << QByteArray("POST /zvonok/spisok.ini HTTP/1.1\r\nContent-Length: 0\r\n\r\n") << QByteArray("405");
        QTest::newRow("not http") << QByteArray("hello\r\n\r\n") << QByteArray("400");
        // The header never ends, so the server must refuse it by its size without waiting for the
        // blank line.
        QTest::newRow("huge header") << "GET /zvonok/spisok.ini HTTP/1.1\r\nX: " + QByteArray(20000, 'a') << QByteArray("431");
    }
    void answers()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, status);
        const QByteArray answer = ask(request);
        QVERIFY2(answer.startsWith("HTTP/1.1 " + status + " "), answer.left(200).constData());
        // Several rows ask for a path containing "secret", so this also shows that an error answer
        // does not repeat the requested path.
        QVERIFY(!answer.contains("secret"));
        if (status == "200")
            QVERIFY(answer.endsWith("\r\n\r\nlist\r\n"));
        // The log still holds the lines of earlier rows, so the password must not have been
        // written by any request up to now.
        QVERIFY(!log.join('\n').contains("pw"));
    }

    void greeting()
    {
        QTcpSocket s;
        QByteArray reply;
        // The zv:: is needed because this test's own name hides the function.
        connect(&s, &QTcpSocket::connected, &s, [&] { s.write(zv::greeting()); });
        connect(&s, &QTcpSocket::readyRead, &s, [&] { reply += s.readAll(); });
        s.connectToHost(QHostAddress::LocalHost, server.tcpPort());
        // The reply may come in pieces. Its last field is the password, closed by "$", so this
        // ending marks it as complete.
        QTRY_VERIFY_WITH_TIMEOUT(reply.endsWith("$pw$"), 3000);
        const auto r = parseReply(reply);
        QVERIFY(r);
        QCOMPARE(r->portHttp, QString::number(server.httpPort()));
        QCOMPARE(r->user, QString("school"));
        QCOMPARE(r->password, QString("pw"));
        // The same connection is used again, and clearing the first reply makes any further byte
        // visible.
        reply.clear();
        s.write("something else\r\n");
        QTest::qWait(300);
        QVERIFY(reply.isEmpty());   // only the greeting is answered
    }

    void refusedOptions_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("folder");
        // "$" separates the fields of the greeting's reply, so a password containing one could not
        // be read back.
        QTest::newRow("dollar") << "school" << "p$w" << true;
        // Basic authentication splits at the first colon, so "sch:ool" would be read as the user
        // "sch".
        QTest::newRow("colon in user") << "sch:ool" << "pw" << true;
        QTest::newRow("space") << "school" << "p w" << true;
        QTest::newRow("empty password") << "school" << "" << true;
        QTest::newRow("no folder") << "school" << "pw" << false;
    }
    void refusedOptions()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, folder);
        SchoolServer::Options o;
        o.root = folder ? root.path() : root.filePath("missing");
        o.user = user;
        o.password = password;
        // check() is called without a server, so bad options are found before a port is opened; a
        // non-empty text is the refusal.
        QVERIFY(!SchoolServer::check(o).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstSchoolServer)
#include "tst_schoolserver.moc"
