/*
 * Checks the text side of the server exchange: reply fields, download addresses, scheme names, the
 * downloaded list, character sets, and typed addresses and numbers. Qt Test calls a slot ending in
 * _data first to build a table, then runs the slot of the same name once per row. The tests work
 * on strings and byte arrays alone and share no state, so their order does not matter.
 */
#include "engine/textfile.h"
#include "server/serverproto.h"

#include <QtTest>

using namespace zv;

class TstServerProto : public QObject {
    Q_OBJECT
private slots:
    // Fields are cut at $ and counted from 0: field 0 must begin with "conec" in lower case, field
    // 1 is the port, 8 the user and 9 the password. In the first row a to f fill fields 2 to 7,
    // which are not read out.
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
        // The last field needs its closing $: without it "pass" is dropped, though the reply is
        // still recognised and the fields before it are kept.
        QTest::newRow("field 9 without $") << QByteArray("conec$8080$$$$$$$user$pass") << true << "8080" << "user" << "";
        QTest::newRow("more than ten fields") << QByteArray("conec$1$2$3$4$5$6$7$u$p$x$y$") << true << "1" << "u" << "p";
        // The byte 0xff is not valid UTF-8. It turns into U+FFFD, the replacement character, and
        // does not make the reply unrecognised.
        QTest::newRow("byte above 127") << QByteArray("conec$80$$$$$$$u\xff$p$") << true << "80" << "u\xef\xbf\xbd" << "p";
        QTest::newRow("other text") << QByteArray("hello") << false << "" << "" << "";
    }
    void reply()
    {
        QFETCH(QByteArray, received);
        QFETCH(bool, recognised);
        const auto r = parseReply(received);
        QCOMPARE(r.has_value(), recognised);
        // An unrecognised reply holds no value, so its fields must not be read.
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
        // QVERIFY leaves the slot on failure, which keeps the reads below off an empty optional.
        QVERIFY(r);
        QCOMPARE(r->portHttp, QString("8123"));
        QCOMPARE(r->user, QString("school"));
        QCOMPARE(r->password, QString("s3cret"));
    }

    void urls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("url");
        QTest::newRow("cyrillic and space") << QString("Обычный день")
            << QByteArray("http://10.0.0.1:81/zvonok/%D0%9E%D0%B1%D1%8B%D1%87%D0%BD%D1%8B%D0%B9%20%D0%B4%D0%B5%D0%BD%D1%8C.ini");
        QTest::newRow("listed characters") << QString("a*<>#\"{}|^[]`+b")
            << QByteArray("http://10.0.0.1:81/zvonok/a%2A%3C%3E%23%22%7B%7D%7C%5E%5B%5D%60%2Bb.ini");
        // A % is escaped unless two hex digits follow it: "%of" and the final "%2" get %25, while
        // the next row keeps %2F and %e4 untouched.
        QTest::newRow("percent") << QString("50%off%2")
            << QByteArray("http://10.0.0.1:81/zvonok/50%25off%252.ini");
        QTest::newRow("%XX stays") << QString("a%2Fb%e4") << QByteArray("http://10.0.0.1:81/zvonok/a%2Fb%e4.ini");
        QTest::newRow("other printable stay") << QString("a-b_c.d~e!$&'(),;=@")
            << QByteArray("http://10.0.0.1:81/zvonok/a-b_c.d~e!$&'(),;=@.ini");
        // Tab becomes %09, but DEL goes out as the raw byte 0x7f.
        QTest::newRow("control and DEL") << QString("a\tb\x7f") << QByteArray("http://10.0.0.1:81/zvonok/a%09b\x7f.ini");
    }
    void urls()
    {
        QFETCH(QString, name);
        QTEST(schemeUrl("10.0.0.1", "81", name), "url");
        // The list URL goes as it is.
        QCOMPARE(listUrl("10.0.0.1", "81"), QString("http://10.0.0.1:81/zvonok/spisok.ini"));
    }

    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refused");
        QTest::newRow("cyrillic") << "Обычный день" << false;
        // The list itself is fetched as spisok.ini from the same server folder, so a scheme of
        // that name, in any letter case, would clash with it.
        QTest::newRow("spisok") << "spisok" << true;
        QTest::newRow("SpIsOk") << "SpIsOk" << true;
        QTest::newRow("spisok2") << "spisok2" << false;
        QTest::newRow("dotdot") << ".." << true;
        QTest::newRow("dot") << "." << true;
        QTest::newRow("slash") << "../etc/x" << true;
        QTest::newRow("backslash") << "..\\x" << true;
        QTest::newRow("drive") << "C:x" << true;
        QTest::newRow("control") << "a\x01" << true;
        QTest::newRow("question") << "a?" << true;
        QTest::newRow("trailing dot") << "a." << true;
        QTest::newRow("device") << "CON" << true;
        // Windows device names are refused in lower case and with an extension too.
        QTest::newRow("device ext") << "lpt1.txt" << true;
        QTest::newRow("long") << QString(300, 'a') << true;
        // The limit counts letters, not bytes: 100 Cyrillic letters pass although they take 200
        // bytes in UTF-8, and 101 do not.
        QTest::newRow("101 letters") << QString(101, u'я') << true;
        QTest::newRow("100 letters") << QString(100, u'я') << false;
    }
    void names()
    {
        QFETCH(QString, name);
        QTEST(!refusedNameReason(name).isEmpty(), "refused");
    }

    void screenedList()
    {
        // Names begin after the second "---"; the text above it is not screened. The blank line
        // between names is not counted as refused.
        const QByteArray list = toAnsi("после\r\n\r\n---\r\nдо\r\n\r\n---\r\nПервая\r\n..\r\nSPISOK\r\n\r\nВторая\r\n");
        const ListNames r = screenList(list);
        QCOMPARE(r.accepted, QStringList({"Первая", "Вторая"}));
        QCOMPARE(r.refused.size(), 2);
        QVERIFY(r.refused[0].contains(".."));
        // A refused name leaves an empty line behind, so the lines after it keep their numbers.
        QCOMPARE(r.stored, toAnsi("после\r\n\r\n---\r\nдо\r\n\r\n---\r\nПервая\r\n\r\n\r\n\r\nВторая\r\n"));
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
    // Every row expects the same bytes: the body is converted from the charset named in the type,
    // whatever its letter case or quotes, and a line end is added.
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
        QTEST(IpRes(ip), "valid");
    }

    void port()
    {
        QCOMPARE(wholeNumber("8080"), std::optional<qint64>(8080));
        // A minus sign is accepted, so a caller that needs a port has to check the range itself.
        QCOMPARE(wholeNumber("-5"), std::optional<qint64>(-5));
        QCOMPARE(wholeNumber("80a"), std::nullopt);
        QCOMPARE(wholeNumber(" 80"), std::nullopt);
        QCOMPARE(wholeNumber(""), std::nullopt);
        // This number would fit in qint64 but is refused, so the accepted range is narrower than
        // the return type.
        QCOMPARE(wholeNumber("99999999999"), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TstServerProto)
#include "tst_serverproto.moc"
