#include "core/textfile.h"
#include "link/linktrouble.h"
#include "link/serverproto.h"

#include "core/schemelist.h"
#include "core/schemes.h"
#include "core/settingsfile.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace zv;

class TstServerProto : public QObject {
    Q_OBJECT
private slots:
    void reply_data()
    {
        QTest::addColumn<QByteArray>("received");
        QTest::addColumn<bool>("recognised");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("full") << QByteArray("conecX$8080$a$b$c$d$e$f$user$pass$") << true << "8080" << "user" << "pass";
        QTest::newRow("wrong case") << QByteArray("Conec$8080$$$$$$$user$pass$") << false << "" << "" << "";
        QTest::newRow("ends after field 1") << QByteArray("conec$8080$") << true << "8080" << "" << "";
        QTest::newRow("field 9 without $") << QByteArray("conec$8080$$$$$$$user$pass") << true << "8080" << "user" << "";
        QTest::newRow("more than ten fields") << QByteArray("conec$1$2$3$4$5$6$7$u$p$x$y$") << true << "1" << "u" << "p";
        QTest::newRow("byte above 127") << QByteArray("conec$80$$$$$$$u\xff$p$") << true << "80" << "u\xef\xbf\xbd" << "p";
        QTest::newRow("other text") << QByteArray("hello") << false << "" << "" << "";
    }
    void reply()
    {
        QFETCH(QByteArray, received);
        QFETCH(bool, recognised);
        const auto r = parseReply(received);
        QCOMPARE(r.has_value(), recognised);
        if (!r)
            return;
        QTEST(r->portHttp, "port");
        QTEST(r->user, "user");
        QTEST(r->password, "password");
    }

    void builtReplyReadsBack()
    {
        QCOMPARE(greeting(), QByteArray("conecZvon\r\n"));
        QCOMPARE(greeting().size(), 11);
        const auto r = parseReply(buildReply(8123, "school", "s3cret"));
        QVERIFY(r);
        QCOMPARE(r->portHttp, QString("8123"));
        QCOMPARE(r->user, QString("school"));
        QCOMPARE(r->password, QString("s3cret"));
    }

    // The port field decides whether a complete reply is used at all.
    void replyPort_data()
    {
        QTest::addColumn<QByteArray>("port");
        QTest::addColumn<bool>("used");
        QTest::newRow("user and host") << QByteArray("@host:1") << false;
        QTest::newRow("path and query") << QByteArray("/x?") << false;
        QTest::newRow("overflow") << QByteArray("99999999999") << false;
        QTest::newRow("negative") << QByteArray("-80") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("leading blank") << QByteArray(" 80") << false;
        QTest::newRow("zero") << QByteArray("0") << false;
        QTest::newRow("80") << QByteArray("80") << true;
        QTest::newRow("65535") << QByteArray("65535") << true;
    }
    void replyPort()
    {
        QFETCH(QByteArray, port);
        QFETCH(bool, used);
        const ReplyCheck r = checkReply("conec$" + port + "$$$$$$$u$p$");
        QCOMPARE(int(r.status), int(used ? ReplyCheck::Complete : ReplyCheck::Refused));
        if (used)
            QCOMPARE(listUrl("127.0.0.1", *httpPortNumber(r.reply.portHttp)).toEncoded(),
                     "http://127.0.0.1:" + port + "/zvonok/spisok.ini");
    }

    // A reply is taken only once "$" ends field 9; what cannot become "conec" is refused at once.
    void replyPieces_data()
    {
        QTest::addColumn<QByteArray>("received");
        QTest::addColumn<int>("status");
        QTest::newRow("nothing yet") << QByteArray() << int(ReplyCheck::Incomplete);
        QTest::newRow("part of conec") << QByteArray("con") << int(ReplyCheck::Incomplete);
        QTest::newRow("up to field 1") << QByteArray("conec$80$") << int(ReplyCheck::Incomplete);
        QTest::newRow("field 9 open") << QByteArray("conec$80$$$$$$$u$p") << int(ReplyCheck::Incomplete);
        QTest::newRow("complete") << QByteArray("conec$80$$$$$$$u$p$") << int(ReplyCheck::Complete);
        QTest::newRow("wrong case") << QByteArray("Conec$80$$$$$$$u$p$") << int(ReplyCheck::Refused);
        QTest::newRow("other text") << QByteArray("HTTP/1.1 400") << int(ReplyCheck::Refused);
    }
    void replyPieces()
    {
        QFETCH(QByteArray, received);
        QFETCH(int, status);
        QCOMPARE(int(checkReply(received).status), status);
    }

    void urls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("url");
        QTest::newRow("cyrillic and space") << QString("Обычный день")
            << QByteArray("http://10.0.0.1:81/zvonok/%D0%9E%D0%B1%D1%8B%D1%87%D0%BD%D1%8B%D0%B9%20%D0%B4%D0%B5%D0%BD%D1%8C.ini");
        QTest::newRow("listed characters") << QString("a*<>#\"{}|^[]`+b")
            << QByteArray("http://10.0.0.1:81/zvonok/a%2A%3C%3E%23%22%7B%7D%7C%5E%5B%5D%60%2Bb.ini");
        QTest::newRow("percent") << QString("50%off%2")
            << QByteArray("http://10.0.0.1:81/zvonok/50%25off%252.ini");
        QTest::newRow("%XX stays") << QString("a%2Fb%E4") << QByteArray("http://10.0.0.1:81/zvonok/a%2Fb%E4.ini");
        QTest::newRow("other printable stay") << QString("a-b_c.d~e!$&'(),;=@")
            << QByteArray("http://10.0.0.1:81/zvonok/a-b_c.d~e!$&'(),;=@.ini");
        // A name cannot move the request to another host, port or query.
        QTest::newRow("host and query") << QString("@evil:1/x?y")
            << QByteArray("http://10.0.0.1:81/zvonok/@evil:1/x%3Fy.ini");
    }
    void urls()
    {
        QFETCH(QString, name);
        QTEST(schemeUrl("10.0.0.1", 81, name).toEncoded(), "url");
        QCOMPARE(schemeUrl("10.0.0.1", 81, name).host(), QString("10.0.0.1"));
        QCOMPARE(listUrl("10.0.0.1", 81).toEncoded(), QByteArray("http://10.0.0.1:81/zvonok/spisok.ini"));
    }

    // One rule for the settings and the server: only what cannot be a file beside spisok.ini here.
    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refused");
        QTest::newRow("cyrillic") << "Обычный день" << false;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("spisok") << "spisok" << true;
        QTest::newRow("spisok2") << "spisok2" << false;
        QTest::newRow("kanikuly") << "kanikuly" << true;   // the days without bells
        QTest::newRow("osobye") << "osobye" << true;       // the special days
        QTest::newRow("dotdot") << ".." << true;
        QTest::newRow("dot") << "." << true;
        QTest::newRow("three dots") << "..." << false;
        QTest::newRow("slash") << "../etc/x" << true;
        QTest::newRow("backslash") << "..\\x" << true;
        QTest::newRow("control") << "a\x01" << true;
        QTest::newRow("DEL") << "a\x7f" << true;
        QTest::newRow("CR inside") << "A\rB" << true;
        QTest::newRow("leading colon: a Qt resource path") << ":A" << true;
        QTest::newRow("trailing dot") << "a." << false;
        QTest::newRow("blanks around") << " a " << false;
        QTest::newRow("101 letters") << QString(101, u'я') << true;
        QTest::newRow("100 letters") << QString(100, u'я') << false;
        // Few letters but three bytes each: the file name ends at 255 bytes.
        QTest::newRow("253 bytes with .ini") << QString(83, u'€') << false;
#ifndef Q_OS_WIN
        QTest::newRow("256 bytes with .ini") << QString(84, u'€') << true;
#endif
#ifdef Q_OS_WIN
        QTest::newRow("SpIsOk") << "SpIsOk" << true;
        QTest::newRow("colon") << "C:x" << true;
        QTest::newRow("device") << "CON" << true;
        QTest::newRow("device ext") << "lpt1.txt" << true;
#else
        QTest::newRow("SpIsOk") << "SpIsOk" << false;
        QTest::newRow("colon") << "C:x" << false;
        QTest::newRow("device") << "CON" << false;
        QTest::newRow("question") << "a?" << false;
#endif
    }
    void names()
    {
        QFETCH(QString, name);
        QFETCH(bool, refused);
        QCOMPARE(!refusedNameReason(name).isEmpty(), refused);
        QCOMPARE(!schemeNameProblem(name).isEmpty(), refused);
        if (refused)
            QVERIFY(schemeNameProblem(name).contains(refusedNameReason(name)));
    }

    void screenedList()
    {
        const QByteArray list = toAnsi("после\r\n\r\n---\r\nдо\r\n\r\n---\r\nПервая\r\n..\r\nspisok\r\n\r\nВторая\r\n");
        const ListNames r = screenList(list);
        QCOMPARE(r.accepted, QStringList({"Первая", "Вторая"}));
        QCOMPARE(r.refused.size(), 2);
        QVERIFY(r.refused[0].contains("«..»"));
    }

    // The screening reads a downloaded list exactly as the program reads the stored file later:
    // only a line's final CR goes, so "A\rB" is refused here too and never stored as "AB".
    void screeningReadsLinesAsTheListReaderDoes()
    {
        const QByteArray list = "\r\n\r\n\r\n\r\n\r\n\r\nA\rB\r\nC\r\r\nD\r\n";
        const ListNames r = screenList(list);
        QTemporaryDir dir;
        QFile f(dir.filePath("spisok.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(list) == list.size());
        f.close();
        const ReadResult stored = readAnsiLines(f.fileName());
        SchemeListFile read;
        schemeListFromLines(read, stored.lines, {});
        QCOMPARE(r.accepted, read.names);
        QCOMPARE(r.accepted, QStringList({"D"}));
        QCOMPARE(r.refused.size(), 2);
    }

    // What the user reads for each trouble: Russian, with the address.
    void troubleTexts_data()
    {
        QTest::addColumn<int>("trouble");
        QTest::addColumn<QString>("words");
        QTest::newRow("not found") << int(LinkTrouble::NotFound) << "не найден";
        QTest::newRow("no access") << int(LinkTrouble::NoAccess) << "Нет доступа";
        QTest::newRow("time-out") << int(LinkTrouble::TimedOut) << "не ответил вовремя";
        QTest::newRow("refused") << int(LinkTrouble::Refused) << "отказал в подключении";
        QTest::newRow("unreachable") << int(LinkTrouble::Unreachable) << "недоступен";
        QTest::newRow("bad reply") << int(LinkTrouble::BadReply) << "не понимает";
        QTest::newRow("too large") << int(LinkTrouble::TooLarge) << "слишком большой";
        QTest::newRow("redirected") << int(LinkTrouble::Redirected) << "на другой адрес";
        QTest::newRow("server error") << int(LinkTrouble::ServerError) << "ошибкой";
    }
    void troubleTexts()
    {
        QFETCH(int, trouble);
        QFETCH(QString, words);
        const QString text = troubleText(LinkTrouble(trouble), "10.0.0.1:81/zvonok/spisok.ini");
        QVERIFY2(text.contains(words), qPrintable(text));
        QVERIFY2(text.contains("10.0.0.1:81/zvonok/spisok.ini"), qPrintable(text));
    }

    // Each trouble is told once while it lasts, and again once it has gone away and come back.
    void troubleMemory()
    {
        TroubleMemory m;
        QVERIFY(m.tell(LinkTrouble::TimedOut));
        QVERIFY(!m.tell(LinkTrouble::TimedOut));
        QVERIFY(m.tell(LinkTrouble::NoAccess));   // another kind is news
        QVERIFY(!m.tell(LinkTrouble::NoAccess));
        QVERIFY(!m.tell(LinkTrouble::None));
        m.allGone();
        QVERIFY(m.tell(LinkTrouble::TimedOut));
    }

    void charset_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("type");
        QTest::newRow("none: bytes as they are") << toAnsi("Уроки") << QByteArray("text/plain");
        QTest::newRow("utf-8") << QString("Уроки").toUtf8() << QByteArray("text/plain; charset=utf-8");
        QTest::newRow("quoted koi8-r") << QByteArray("\xf5\xd2\xcf\xcb\xc9") << QByteArray("text/html; Charset=\"KOI8-R\"");
        QTest::newRow("windows-1251") << toAnsi("Уроки") << QByteArray("text/plain;charset=windows-1251");
    }
    void charset()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, type);
        QCOMPARE(storedBytes(body, type), toAnsi("Уроки") + "\r\n");
    }

    void address_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<bool>("valid");
        QTest::newRow("typed with zeros") << "192.168.001.010" << true;
        QTest::newRow("plain") << "10.0.0.255" << true;
        QTest::newRow("three parts") << "192.168.1" << false;
        QTest::newRow("five parts") << "192.168.1.1.1" << false;
        QTest::newRow("256") << "256.1.1.1" << false;
        QTest::newRow("empty part") << "1..2.3" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("letters") << "a.b.c.d" << false;
        QTest::newRow("negative") << "-1.0.0.0" << false;
    }
    void address()
    {
        QFETCH(QString, ip);
        QTEST(isIpv4Address(ip), "valid");
    }

    void port()
    {
        QCOMPARE(wholeNumber("8080"), std::optional<qint64>(8080));
        QCOMPARE(wholeNumber("-5"), std::optional<qint64>(-5));
        QCOMPARE(wholeNumber("80a"), std::nullopt);
        QCOMPARE(wholeNumber(" 80"), std::nullopt);
        QCOMPARE(wholeNumber(""), std::nullopt);
        QCOMPARE(wholeNumber("99999999999"), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TstServerProto)
#include "tst_serverproto.moc"
