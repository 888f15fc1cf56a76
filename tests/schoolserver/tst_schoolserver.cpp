// The school server answers only what it should: GET of files inside its folder, with credentials.
#include "common/sanitizers.h"
#include "schoolserver/schoolserver.h"
#include "link/serverproto.h"

#include <QProcess>
#include <QTcpSocket>
#include <QTest>
#include <QTemporaryDir>
#include <QtTest>
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zv;

// Runs a SchoolServer inside the test's own thread and plays its clients over loopback sockets.
// initTestCase() must come first: it fills the root folder, sends the server's log lines to a list
// and starts the shared server that many tests use. Because server and clients share one event
// loop, a client must either wait by running that loop or do work the kernel finishes alone. Tests
// that need another deadline or stall time start a server of their own on the same folder, and the
// password file is tested on the real program in a child process. Tests that count log lines first
// clear the shared list.
class TstSchoolServer : public QObject {
    Q_OBJECT
    QTemporaryDir outside, root;
    // Declared after the folders, so it is destroyed before them and its root outlives it.
    SchoolServer server;
    // Grows across tests and data rows; a test that counts lines must clear it first.
    QStringList log;
    QByteArray big;   // zvonok/big.ini

    // Sends raw bytes to a port (the HTTP one by default) and returns the whole answer; `from` is
    // the client's own loopback address, so that clients can be told apart by address.
    QByteArray ask(const QByteArray &request, quint16 port = 0, const QString &from = "127.0.0.1", int waitMs = 3000)
    {
        // The server runs in this thread: wait by running the event loop, never by blocking.
        QTcpSocket s;
        QByteArray answer;
        bool closed = false;
        // The connection is made asynchronously, so the request is written once the event loop
        // reports it open.
        connect(&s, &QTcpSocket::connected, &s, [&] { s.write(request); });
        connect(&s, &QTcpSocket::readyRead, &s, [&] { answer += s.readAll(); });
        connect(&s, &QTcpSocket::disconnected, &s, [&] { closed = true; });
        // Must come before connecting: it fixes the source address the server sees. The port is
        // left to the system.
        s.bind(QHostAddress(from));
        s.connectToHost(QHostAddress::LocalHost, port ? port : server.httpPort());
        QElapsedTimer t;
        t.start();
        // Ends when the server closes or after waitMs. If the server keeps the connection open,
        // the caller gets what came until then, possibly nothing, and no error.
        while (!closed && t.elapsed() < waitMs)
            QTest::qWait(10);
        return answer + s.readAll();
    }
    // A client that sends its request and then never reads: a plain socket, so that no buffer of
    // this process takes the answer in. Returns the descriptor.
    static int connectWithoutReading(const char *from, quint16 port, const QByteArray &request, int receiveBuffer = 0)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // Set before connecting, because the window offered to the server is settled during the
        // handshake. With 0 the system's default stays.
        if (receiveBuffer)
            ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &a.sin_addr);
        // The port is still 0 from the zeroed structure, so the system picks a free one. The same
        // structure then holds the destination.
        if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0)
            return -1;
        a.sin_port = htons(port);
        ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
        // These calls block, yet do not deadlock with the server in this thread: the kernel
        // completes the handshake through the listen backlog, and a short request fits into the
        // socket buffers. The server sees the client when the event loop next runs.
        if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0
            || ::write(fd, request.constData(), request.size()) != request.size())
            return -1;
        return fd;
    }
    // Returns -1 if the figure cannot be read. It covers the whole process, test clients included,
    // so only the difference between two calls says anything.
    static qint64 residentBytes()
    {
        QFile statm("/proc/self/statm");
        if (!statm.open(QIODevice::ReadOnly))
            return -1;
        // The second field counts resident pages: with 4096-byte pages, a line starting "1000 250"
        // gives 250 * 4096 = 1024000 bytes.
        return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
    }
    // The target goes in unescaped and unchecked, so that rows can send dot segments, control
    // bytes and stray percents exactly as written.
    static QByteArray get(const QByteArray &target, const QByteArray &auth = "Basic " + QByteArray("school:pw").toBase64())
    {
        return "GET " + target + " HTTP/1.1\r\nHost: x\r\nAuthorization: " + auth + "\r\n\r\n";
    }

private slots:
    void initTestCase()
    {
        // The bursts below hold both ends of many connections in this one process.
        rlimit files{};
        getrlimit(RLIMIT_NOFILE, &files);
        // Sets the soft limit to 8192 or to the hard limit if that is lower: a hard limit of 4096
        // gives 4096. Every loopback connection costs this process two descriptors, one per end.
        files.rlim_cur = std::min<rlim_t>(files.rlim_max, 8192);
        setrlimit(RLIMIT_NOFILE, &files);
        QDir(root.path()).mkpath("zvonok/sub");
        QFile f(root.filePath("zvonok/spisok.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The tests compare the end of an answer with these six bytes, so changing the text means
        // changing them too.
        f.write("list\r\n");
        f.close();
        QFile secret(outside.filePath("secret.ini"));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write("secret");
        secret.close();
        // One link leads out of the root and must be refused; the next one stays inside and must
        // be served. Together they show that the target of a link counts, not the link itself.
        QVERIFY(QFile::link(outside.filePath("secret.ini"), root.filePath("zvonok/link.ini")));
        QVERIFY(QFile::link(root.filePath("zvonok/spisok.ini"), root.filePath("zvonok/inside.ini")));
        // An ordinary open of a fifo for reading waits for a writer. In the server, which shares
        // this thread, that would hang the whole test.
        QCOMPARE(mkfifo(root.filePath("zvonok/fifo.ini").toLocal8Bit().constData(), 0600), 0);
        big.resize(8 * 1024 * 1024);
        // The pattern repeats every 23 bytes, which divides no power of two, so a lost or repeated
        // block shows. Byte 65536 is 'j' (65536 % 23 = 9), not 'a' as at the start.
        for (qsizetype i = 0; i < big.size(); ++i)
            big[i] = char('a' + i % 23);
        QFile bigFile(root.filePath("zvonok/big.ini"));
        QVERIFY(bigFile.open(QIODevice::WriteOnly) && bigFile.write(big) == big.size());
        bigFile.close();
        server.log = [this](const QString &l) { log << l; };
        SchoolServer::Options o;
        o.root = root.path();
        o.address = QHostAddress::LocalHost;
        o.user = "school";
        o.password = "pw";
        // listen() returns the error text, empty on success. A failure here keeps the tests from
        // running.
        QCOMPARE(server.listen(o), QString());
    }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("status");
        QTest::newRow("the list") << get("/zvonok/spisok.ini") << QByteArray("200");
        QTest::newRow("no credentials") << QByteArray("GET /zvonok/spisok.ini HTTP/1.1\r\n\r\n") << QByteArray("401");
        // Differs from the real password in case alone; the next row is a true prefix of it. Both
        // would pass a careless comparison.
        QTest::newRow("wrong password") << get("/zvonok/spisok.ini", "Basic " + QByteArray("school:pW").toBase64()) << QByteArray("401");
        QTest::newRow("password prefix") << get("/zvonok/spisok.ini", "Basic " + QByteArray("school:p").toBase64()) << QByteArray("401");
        QTest::newRow("dot dot") << get("/zvonok/../../secret.ini") << QByteArray("404");
        QTest::newRow("encoded dot dot") << get("/zvonok/%2e%2e/%2E%2E/secret.ini") << QByteArray("404");
        // Here the slashes are encoded too, so a check for ".." segments made before decoding
        // would miss them.
        QTest::newRow("encoded slash") << get("/zvonok%2f..%2f..%2fsecret.ini") << QByteArray("404");
        QTest::newRow("backslash") << get("/zvonok\\..\\spisok.ini") << QByteArray("404");
        QTest::newRow("link out") << get("/zvonok/link.ini") << QByteArray("404");
        QTest::newRow("link inside") << get("/zvonok/inside.ini") << QByteArray("200");
        QTest::newRow("folder") << get("/zvonok/") << QByteArray("404");
        QTest::newRow("folder without slash") << get("/zvonok/sub") << QByteArray("404");
        QTest::newRow("fifo") << get("/zvonok/fifo.ini") << QByteArray("404");
        // %00 decodes to a zero byte. A C path ends there, so without a check this would name the
        // existing spisok.ini.
        QTest::newRow("control byte") << get("/zvonok/spisok.ini%00") << QByteArray("404");
        // Carries no credentials and still expects 405, not 401: the method is judged before the
        // account.
        QTest::newRow("post") << QByteArray("POST /zvonok/spisok.ini HTTP/1.1\r\nContent-Length: 0\r\n\r\n") << QByteArray("405");
        QTest::newRow("not http") << QByteArray("hello\r\n\r\n") << QByteArray("400");
        // The head never ends with a blank line, so the server has to answer on size alone instead
        // of waiting for the rest.
        QTest::newRow("huge header") << "GET /zvonok/spisok.ini HTTP/1.1\r\nX: " + QByteArray(20000, 'a') << QByteArray("431");
    }
    void answers()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, status);
        const QByteArray answer = ask(request);
        QVERIFY2(answer.startsWith("HTTP/1.1 " + status + " "), answer.left(200).constData());
        // "secret" is both the content of the outside file and part of several targets, so an
        // answer that echoes the target fails here as well.
        QVERIFY(!answer.contains("secret"));
        if (status == "200")
            QVERIFY(answer.endsWith("\r\n\r\nlist\r\n"));
        // Looks through the whole log so far, including the lines of earlier rows and tests.
        QVERIFY(!log.join('\n').contains("pw"));
    }

    void greeting()
    {
        // Not done with ask(), because the same connection is used again below for a second
        // message.
        QTcpSocket s;
        QByteArray reply;
        connect(&s, &QTcpSocket::connected, &s, [&] { s.write(zv::greeting()); });
        connect(&s, &QTcpSocket::readyRead, &s, [&] { reply += s.readAll(); });
        s.connectToHost(QHostAddress::LocalHost, server.tcpPort());
        // The reply may arrive in pieces; the closing "$pw$" marks it as complete.
        QTRY_VERIFY_WITH_TIMEOUT(reply.endsWith("$pw$"), 3000);
        const auto r = parseReply(reply);
        QVERIFY(r);
        // The reply tells the client which HTTP port to use, so it must be the port actually
        // listened on.
        QCOMPARE(r->portHttp, QString::number(server.httpPort()));
        QCOMPARE(r->user, QString("school"));
        QCOMPARE(r->password, QString("pw"));
        reply.clear();
        s.write("something else\r\n");
        QTest::qWait(300);
        QVERIFY(reply.isEmpty());   // only the greeting is answered
    }

    void logsRequestLineAsReceived_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QString>("logged");
        QTest::newRow("percent sequences") << get("/%2e%2e/secret.txt") << R"( GET /%2e%2e/secret.txt 404)";
        // If the line were put together with chained QString::arg() calls, these sequences would
        // be taken for place markers and replaced by later arguments.
        QTest::newRow("numbered percents") << get("/%1%2%3%4%5%L1") << R"( GET /%1%2%3%4%5%L1 404)";
        // Control bytes are logged as \x escapes, so they cannot steer a terminal. The backslash
        // becomes \x5c, which keeps a typed "\x01" distinct from an escaped byte.
        QTest::newRow("control bytes") << get("/a\x01\x1b[31mb\\") << R"( GET /a\x01\x1b[31mb\x5c 404)";
        QTest::newRow("not http") << QByteArray("hello %1\x7f\r\n\r\n") << R"( hello %1\x7f 400)";
        // The logged request line is cut at 300 characters: "GET /%2e" is 8, plus 292 letters,
        // then three dots.
        QTest::newRow("too long") << "GET /%2e" + QByteArray(20000, 'a') << R"( GET /%2e)" + QString(292, 'a') + "... 431";
    }
    void logsRequestLineAsReceived()
    {
        QFETCH(QByteArray, request);
        QFETCH(QString, logged);
        log.clear();
        ask(request);
        QCOMPARE(log.size(), 1);
        // Compares the end alone, since other text precedes the request line.
        QVERIFY2(log[0].endsWith(logged), qPrintable(log[0]));
    }

    // One client holding many connections that trickle bytes keeps no other classroom out, and its
    // connections go at the deadline however often they send.
    void slowClientsKeepNoOneOut()
    {
        log.clear();
        QList<QTcpSocket *> slow;
        for (int i = 0; i < 200; ++i) {
            auto *s = new QTcpSocket(this);
            s->bind(QHostAddress("127.0.0.1"));
            // Odd sockets go to the HTTP port and even ones to the greeting port, 100 each, all
            // from one address.
            s->connectToHost(QHostAddress::LocalHost, i % 2 ? server.httpPort() : server.tcpPort());
            slow << s;
        }
        QTimer trickle;
        connect(&trickle, &QTimer::timeout, this, [&] {
            // Neither text completes a request: the HTTP side never gets a blank line, the other
            // side never a greeting. The bytes just keep the connections busy.
            for (QTcpSocket *s : std::as_const(slow))
                if (s->state() == QAbstractSocket::ConnectedState)
                    s->write(s->peerPort() == server.tcpPort() ? "\n" : "X: y\r\n");
        });
        trickle.start(500);
        const auto held = [&] {
            return std::count_if(slow.cbegin(), slow.cend(),
                                 [](QTcpSocket *s) { return s->state() == QAbstractSocket::ConnectedState; });
        };
        QTest::qWait(1000);
        // The lower bound shows that the address is limited, not shut out altogether.
        QVERIFY2(held() > 0 && held() <= SchoolServer::kMaxConnectionsPerAddress, QByteArray::number(held()));
        // Many of the 200 connections are refused, but the address gets a single log line, so a
        // flood of connections does not flood the log.
        QCOMPARE(log.filter(" 127.0.0.1 refused").size(), 1);

        // Another classroom is answered at once (within a second; the margin is for a busy machine).
        QElapsedTimer clock;
        clock.start();
        const auto reply = parseReply(ask(zv::greeting(), server.tcpPort(), "127.0.0.2"));
        QVERIFY(reply && reply->password == "pw");
        QVERIFY(ask(get("/zvonok/spisok.ini"), 0, "127.0.0.2").endsWith("\r\n\r\nlist\r\n"));
        QVERIFY2(clock.elapsed() < 3000, QByteArray::number(clock.elapsed()));

        // The shared server keeps the default deadline, so a fresh Options object supplies it. The
        // timer goes on sending during this wait, which shows that activity does not extend the
        // deadline.
        QTRY_COMPARE_WITH_TIMEOUT(held(), 0, SchoolServer::Options().requestDeadlineMs + 5000);
        qDeleteAll(slow);
    }

    // Slow greetings and request heads from many addresses, each under its limit, take every slot
    // and would hold them for minutes: a classroom is still greeted and served, as long as it waits.
    void classroomServedWhileFull()
    {
        SchoolServer full;
        QStringList fullLog;
        full.log = [&](const QString &l) { fullLog << l; };
        SchoolServer::Options o;
        o.root = root.path();
        o.address = QHostAddress::LocalHost;
        o.user = "school";
        o.password = "pw";
        // Five minutes, so that no slot is freed by the deadline while the test runs; room has to
        // be made some other way.
        o.requestDeadlineMs = 300000;
        QCOMPARE(full.listen(o), QString());
        std::vector<int> slow;
        // The ten extra addresses bring about 100 connections more than there are slots. A limit
        // of 200 would give 30 addresses and 300 connections.
        const int perAddress = 10, addresses = SchoolServer::kMaxConnections / perAddress + 10;
        for (int a = 1; a <= addresses; ++a) {
            const QByteArray from = "127.0.5." + QByteArray::number(a);
            for (int i = 0; i < perAddress; ++i) {
                const bool greeting = i % 2 == 0;
                // Nothing in this loop runs the event loop, so these connections queue in the
                // kernel until ask() below lets the server accept them. Half stop inside a
                // greeting, half inside a request head.
                slow.push_back(connectWithoutReading(from.constData(), greeting ? full.tcpPort() : full.httpPort(),
                                                     greeting ? "conec" : "GET /zvonok/spisok.ini HTTP/1.1\r\n"));
                QVERIFY(slow.back() >= 0);
            }
        }

        // Behind them in the listen backlog, a classroom, which waits 10 s for the reply to its greeting.
        QElapsedTimer clock;
        clock.start();
        const auto reply = parseReply(ask(zv::greeting(), full.tcpPort(), "127.0.0.2", 10000));
        QVERIFY2(reply && reply->password == "pw",
                 qPrintable(QString("no reply to the greeting after %1 ms").arg(clock.elapsed())));
        clock.restart();
        const QByteArray list = ask(get("/zvonok/spisok.ini"), full.httpPort(), "127.0.0.2", 10000);
        QVERIFY2(list.endsWith("\r\n\r\nlist\r\n"), qPrintable(QString("no list after %1 ms").arg(clock.elapsed())));
        // The slots were all taken: room was made for the classroom.
        const QString madeRoom = QString(" dropped: all %1 connections were taken").arg(SchoolServer::kMaxConnections);
        // One line is expected for the whole run.
        QCOMPARE(fullLog.filter(madeRoom).size(), 1);
        for (int fd : slow)
            ::close(fd);
    }

    // Classrooms starting at once, more than may be open together: all are answered.
    void burstAllAnswered()
    {
        const int classrooms = 300;
        int greeted = 0, served = 0;
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        for (int i = 0; i < classrooms; ++i) {
            const QHostAddress from(QStringLiteral("127.0.%1.%2").arg(1 + i / 200).arg(1 + i % 200));
            for (const bool greeting : {true, false}) {
                auto s = std::make_unique<QTcpSocket>();
                auto *raw = s.get();
                // Shared with the handler below, because the bytes must outlive this pass of the
                // loop.
                auto received = std::make_shared<QByteArray>();
                connect(raw, &QTcpSocket::connected, raw, [raw, greeting] {
                    raw->write(greeting ? zv::greeting() : get("/zvonok/spisok.ini"));
                });
                connect(raw, &QTcpSocket::readyRead, raw, [raw, received, greeting, &greeted, &served] {
                    *received += raw->readAll();
                    // Tested after every piece received, so the count rises when the reply has
                    // arrived whole and not at its first bytes.
                    if (greeting && parseReply(*received) && received->endsWith("$pw$"))
                        ++greeted;
                    else if (!greeting && received->startsWith("HTTP/1.1 200 ") && received->endsWith("\r\n\r\nlist\r\n"))
                        ++served;
                });
                raw->bind(from);
                raw->connectToHost(QHostAddress::LocalHost, greeting ? server.tcpPort() : server.httpPort());
                sockets.push_back(std::move(s));
            }
        }
        // Guards the test itself: if the limit were raised to 600 or more, the burst would no
        // longer exceed it.
        QVERIFY(sockets.size() > size_t(SchoolServer::kMaxConnections));
        QTRY_VERIFY2_WITH_TIMEOUT(greeted == classrooms && served == classrooms,
                                  qPrintable(QString("%1 greeted, %2 served").arg(greeted).arg(served)), 30000);
    }

    // Clients that never read a big file hold a few pieces of it each, not the file.
    void nonReadingClientsHoldLittle()
    {
        log.clear();
        const qint64 before = residentBytes();
        std::vector<int> clients;
        for (int i = 1; i <= 24; ++i) {
            // One connection per address keeps the limit per address out of this test.
            const QByteArray from = "127.0.3." + QByteArray::number(i);
            clients.push_back(connectWithoutReading(from.constData(), server.httpPort(), get("/zvonok/big.ini")));
            QVERIFY(clients.back() >= 0);
        }
        // Makes sure that all 24 answers have begun before memory is measured; otherwise a small
        // growth would prove nothing.
        QTRY_COMPARE_WITH_TIMEOUT(log.filter("big.ini 200").size(), 24, 10000);
        QTest::qWait(1000);   // the server fills what the clients' sockets take
        const qint64 growth = residentBytes() - before;
        for (int fd : clients)
            ::close(fd);
        // Holding the file once per client would take 24 * 8 = 192 MiB; the bound leaves about 1.7
        // MiB each. Where resident memory is no usable measure, the figure is ignored.
        QVERIFY2(!zvtest::kResidentMemoryMeasured || growth < 40 * 1024 * 1024,
                 qPrintable(QString("grew by %1 MiB").arg(growth / 1048576.0)));

        // A client that reads gets all of it.
        const QByteArray answer = ask(get("/zvonok/big.ini"));
        QVERIFY(answer.contains("\r\nContent-Length: 8388608\r\n"));
        QVERIFY(answer.endsWith("\r\n\r\n" + big));
    }

    // A client that stops taking its answer is dropped once the answer stalls.
    void stalledClientDropped()
    {
        SchoolServer quick;
        quick.log = [](const QString &) {};
        SchoolServer::Options o;
        o.root = root.path();
        o.address = QHostAddress::LocalHost;
        o.user = "school";
        o.password = "pw";
        // Short, so the test need not wait for the default. The wait of 1500 ms below is five
        // times as long and runs the event loop, which the server needs to notice the stall.
        o.stallMs = 300;
        QCOMPARE(quick.listen(o), QString());
        // The small receive buffer fills at once, so the server's sending stops early in the 8
        // MiB.
        const int fd = connectWithoutReading("127.0.0.1", quick.httpPort(), get("/zvonok/big.ini"), 4096);
        QVERIFY(fd >= 0);
        QTest::qWait(1500);
        // Reading now gets what was already on its way, then the end: not the whole file.
        qint64 received = 0;
        QByteArray start;
        bool ended = false;
        QElapsedTimer clock;
        clock.start();
        while (!ended && clock.elapsed() < 10000) {
            char buffer[65536];
            // Must not block: the server needs this thread to send or close. With nothing to read,
            // the loop runs events for 5 ms and tries again.
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                if (!received)
                    start = QByteArray(buffer, n);
                // A dropped connection can end in a plain close or in a reset, so both a zero
                // return and an error other than EAGAIN count as the end.
                received += n;
            } else if (n == 0 || errno != EAGAIN) {
                ended = true;
            } else {
                QTest::qWait(5);
            }
        }
        ::close(fd);
        QVERIFY(ended);
        QVERIFY(start.startsWith("HTTP/1.1 200 "));
        // The count includes the response head, so a complete answer would exceed the file's size;
        // fewer bytes prove that it was cut off.
        QVERIFY2(received < big.size(), QByteArray::number(received));
    }

    // Only a regular file that no one but its owner may change (and, under root, root's own) is read.
    void passwordFile_data()
    {
        QTest::addColumn<bool>("fifo");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("otherOwner");
        QTest::addColumn<QByteArray>("hint");   // empty: the server starts
        QTest::newRow("owner only") << false << 0600 << false << QByteArray();
        // Reading by the group is the one extra right that is accepted; the rows below show that
        // writing by the group is not.
        QTest::newRow("group reads") << false << 0640 << false << QByteArray();
        QTest::newRow("others read") << false << 0644 << false << QByteArray("chmod 600");
        QTest::newRow("others only") << false << 0604 << false << QByteArray("chmod 600");
        QTest::newRow("others write") << false << 0602 << false << QByteArray("chmod 600");
        QTest::newRow("group writes") << false << 0620 << false << QByteArray("chmod 600");
        QTest::newRow("group reads and writes") << false << 0660 << false << QByteArray("chmod 600");
        QTest::newRow("fifo") << true << 0600 << false << QByteArray("not a regular file");
        QTest::newRow("another user's, server as root") << false << 0600 << true << QByteArray("chown root");
    }
    void passwordFile()
    {
        QFETCH(bool, fifo);
        QFETCH(int, mode);
        QFETCH(bool, otherOwner);
        QFETCH(QByteArray, hint);
        if (otherOwner && geteuid() != 0)
            QSKIP("giving the file to another user needs root");
        QTemporaryDir dir;
        const QString file = dir.filePath("password");
        const QByteArray path = file.toLocal8Bit();
        if (fifo) {
            QCOMPARE(mkfifo(path.constData(), mode), 0);
        } else {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("pw\n");
            f.close();
        }
        // The umask may have removed bits when the file was created, so the exact mode is set
        // here.
        QCOMPARE(chmod(path.constData(), mode), 0);
        if (otherOwner) {
            const passwd *nobody = getpwnam("nobody");
            QVERIFY(nobody);
            // A group of -1 leaves the group as it is, so the owner is all that differs from the
            // accepted 0600 file.
            QCOMPARE(chown(path.constData(), nobody->pw_uid, gid_t(-1)), 0);
        }
        QProcess p;
        // Port 0 lets the system choose, so the child does not collide with the server of this
        // test.
        p.start(ZV_SERVER_PROGRAM, {"--folder", root.path(), "--listen", "127.0.0.1", "--tcp-port", "0", "--http-port", "0",
                                    "--user", "school", "--password-file", file});
        QVERIFY(p.waitForStarted());
        if (hint.isEmpty()) {
            QByteArray said;
            // The condition is evaluated again and again, and each read takes the text out of the
            // process. It is therefore collected in `said`, or a word split between two reads
            // would be missed.
            QTRY_VERIFY2_WITH_TIMEOUT((said += p.readAllStandardError()).contains("serving"), said.constData(), 10000);
            QCOMPARE(p.state(), QProcess::Running);
            p.terminate();
            QVERIFY(p.waitForFinished(10000));
        } else {
            // The time-out also catches a program that hangs while opening the fifo.
            QVERIFY2(p.waitForFinished(10000), "the server did not refuse the file within 10 s");
            QCOMPARE(p.exitCode(), 2);
            const QByteArray message = p.readAllStandardError();
            // The message has to name the file and what is wrong or how to cure it.
            QVERIFY2(message.contains(hint) && message.contains(path), message.constData());
        }
    }

    void refusedOptions_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("folder");
        // The reply to a greeting uses dollar signs as separators, so one inside the password
        // would break its parsing.
        QTest::newRow("dollar") << "school" << "p$w" << true;
        // Basic credentials are split at the first colon: "sch:ool:pw" would be read as user "sch"
        // with password "ool:pw".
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
        // check() is static and returns the reason for a refusal, so bad options are found without
        // opening a port.
        QVERIFY(!SchoolServer::check(o).isEmpty());
    }
};

// Runs without a GUI, so no display is needed; the application object supplies the event loop that
// the sockets and timers depend on.
QTEST_GUILESS_MAIN(TstSchoolServer)
#include "tst_schoolserver.moc"
