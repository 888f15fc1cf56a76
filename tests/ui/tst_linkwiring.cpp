// The server source in the program's windows: the strip, the scheme list, the settings checks.
#include "common/apprig.h"
#include "common/rawserver.h"
#include "ui/about/aboutwindow.h"
#include "core/textfile.h"
#include "schoolserver/schoolserver.h"
#include "link/serverlink.h"
#include "ui/settings/daysoffeditor.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QGroupBox>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QtTest>

using namespace zv;
using zvtest::AppRig;

namespace {
QStringList serverSettings(const QString &ip, const QString &port)
{
    QStringList l = zvtest::localSettings();
    l[0] = "1";
    l[3] = ip;
    l[4] = port;
    return l;
}

struct School {
    QTemporaryDir root;
    std::unique_ptr<SchoolServer> server;
    quint16 tcpPort = 0;
    void schemes(const QStringList &names, const QString &lesson)
    {
        QDir().mkpath(root.filePath("zvonok"));
        QVERIFY(writeAnsiLines(root.filePath("zvonok/spisok.ini"),
                               QStringList{"", "", "---", "", "", "---"} + names).isEmpty());
        for (const QString &n : names)
            QVERIFY(writeAnsiLines(root.filePath("zvonok/" + n + ".ini"), zvtest::ProgramFolder::everyDay(lesson)).isEmpty());
    }
    void start()
    {
        server = std::make_unique<SchoolServer>();
        server->log = [](const QString &) {};
        SchoolServer::Options o;
        o.root = root.path();
        o.address = QHostAddress::LocalHost;
        o.tcpPort = tcpPort;
        o.user = "school";
        o.password = "pw";
        QVERIFY(server->listen(o).isEmpty());
        tcpPort = server->tcpPort();
    }
    QString port() const { return QString::number(tcpPort); }
};

// The source line of "О программе", opened from the tray menu.
QString aboutSource(AppRig &rig)
{
    rig.stripUi.aboutAction->trigger();
    for (QLabel *l : rig.windows.aboutWindow()->findChildren<QLabel *>())
        if (l->accessibleName() == "Источник расписаний")
            return l->text();
    return {};
}

void quick(AppRig &rig, int refreshMs = 60000)
{
    ServerLink::Timing t;
    t.pollMs = 20;
    t.replyMs = 500;
    t.retryMs = 200;
    t.refreshMs = refreshMs;
    t.stallMs = 500;
    rig.day.link().setTiming(t);
}

// A list and its scheme stored in server/ by an earlier run: one lesson 10:00-10:45 every day.
void storeEarlierCopy(AppRig &rig, const QString &name)
{
    rig.folder.list({name}, "server");
    rig.folder.scheme(name, {"10:00-10:45"}, "server");
}

// One second of the engine's tick timer, if it runs; what was played in that second.
QStringList tickAt(AppRig &rig, const QTime &time)
{
    const qsizetype before = rig.sound.plays().size();
    rig.now = QDateTime(QDate(2026, 12, 14), time);
    if (rig.day.ringing())
        rig.day.tick(rig.now);
    return rig.sound.plays().mid(before);
}
} // namespace

class TstLinkWiring : public QObject {
    Q_OBJECT
    QTemporaryDir config;

private slots:
    void initTestCase() { qputenv("XDG_CONFIG_HOME", config.path().toUtf8()); }

    // The list comes from the server, the engine rings from it, and a refresh keeps the scheme in use.
    void schemesFromServer()
    {
        School school;
        school.schemes({"Первая смена", "Вторая смена"}, "10:00-10:45");
        school.start();
        AppRig rig;
        quick(rig, 4000);
        rig.settings(serverSettings("127.0.0.1", school.port()));
        rig.start();
        QTRY_COMPARE_WITH_TIMEOUT(rig.day.schemeNames(), QStringList({"Первая смена", "Вторая смена"}), 5000);
        QVERIFY(rig.day.ringing());
        QCOMPARE(rig.day.source(), zv::Source::Server);
        QTRY_VERIFY_WITH_TIMEOUT(rig.strip->stripText().startsWith("Первая смена\r\nИдет 1 урок"), 3000);

        rig.strip->onNextSchemeClicked();   // the next scheme
        QTRY_VERIFY_WITH_TIMEOUT(rig.strip->stripText().startsWith("Вторая смена\r\n"), 3000);
        QSignalSpy stored(&rig.day.link(), &ServerLink::listStored);
        QVERIFY(stored.wait(8000));   // the refresh
        QCOMPARE(rig.day.schemeInUse(), QString("Вторая смена"));
        QVERIFY(rig.day.ringing());

        // The server goes away: the bells and the strip go on.
        school.server.reset();
        QTest::qWait(2500);
        QVERIFY(rig.day.ringing());
        QCOMPARE(rig.day.schemeNames().size(), 2);
        QVERIFY(rig.strip->stripText().startsWith("Вторая смена\r\n"));
    }

    // The server's days without bells silence the classroom on those days; here they are only shown.
    void daysOffFromServer()
    {
        School school;
        school.schemes({"Основное"}, "10:00-10:45");
        QVERIFY(writeAnsiLines(school.root.filePath("zvonok/kanikuly.ini"), {"14.12.2026 Праздничный день"}).isEmpty());
        school.start();
        AppRig rig;
        quick(rig);
        rig.settings(serverSettings("127.0.0.1", school.port()));
        rig.start();
        QVERIFY(!zvtest::needed<QPushButton>(rig.ui.daysOffEditor, "Добавить дни без звонков")->isEnabled());   // before the list is in, too
        QTRY_COMPARE_WITH_TIMEOUT(rig.day.schemeNames(), QStringList({"Основное"}), 5000);
        QCOMPARE(zvtest::needed<QListWidget>(rig.ui.daysOffEditor, "Список дней без звонков")->count(), 1);
        QVERIFY(!zvtest::needed<QPushButton>(rig.ui.daysOffEditor, "Добавить дни без звонков")->isEnabled());

        QCOMPARE(tickAt(rig, QTime(10, 0)), QStringList());   // Monday 14 December
        QCOMPARE(rig.strip->stripText(), QString("Основное\r\nСегодня звонков нет Праздничный день"));
        rig.now = QDateTime(QDate(2026, 12, 15), QTime(10, 0));
        rig.day.tick(rig.now);
        QCOMPARE(rig.sound.plays(), QStringList({"play begin"}));
    }

    void strip_data()
    {
        QTest::addColumn<bool>("serverUp");
        QTest::addColumn<QString>("text");
        QTest::newRow("nobody listening") << false << "Ожидание подключения ...\r\nПроверьте настройки";
        QTest::newRow("no list on the server") << true << "Список звонков отсутствует на сервере";
    }
    void strip()
    {
        QFETCH(bool, serverUp);
        QFETCH(QString, text);
        School school;
        if (serverUp)
            school.start();
        AppRig rig;
        quick(rig);
        rig.settings(serverSettings("127.0.0.1", serverUp ? school.port() : QString::number(zvtest::closedPort())));
        rig.start();
        QTRY_COMPARE_WITH_TIMEOUT(rig.strip->stripText(), text, 3000);
        QVERIFY(!rig.day.ringing());
        QVERIFY(rig.stripUi.whitePreviousArrow->isHidden());
    }

    // With the server away at start, the copy stored earlier rings and the tray says so, until the
    // server comes.
    void storedCopy()
    {
        School school;
        school.schemes({"С сервера"}, "10:00-10:45");
        school.tcpPort = zvtest::closedPort();
        AppRig rig;
        quick(rig);
        storeEarlierCopy(rig, "Копия");
        rig.settings(serverSettings("127.0.0.1", school.port()));
        rig.start();
        QCOMPARE(rig.day.schemeNames(), QStringList({"Копия"}));
        QVERIFY(rig.day.ringing());
        QTRY_VERIFY_WITH_TIMEOUT(rig.stripUi.trayIcon->toolTip().contains("сохраненной копии"), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(rig.strip->stripText().startsWith("Копия\r\n"), 3000);
        rig.messages();
        QCOMPARE(aboutSource(rig), "сервер 127.0.0.1:" + school.port() + ", звонки идут по сохраненной копии (папка server)");

        school.start();
        QTRY_COMPARE_WITH_TIMEOUT(rig.day.schemeNames(), QStringList({"С сервера"}), 3000);
        QVERIFY(!rig.stripUi.trayIcon->toolTip().contains("копии"));
        QCOMPARE(aboutSource(rig), "сервер 127.0.0.1:" + school.port());
        QVERIFY(rig.day.ringing());
    }

    // At start-up the copy stored earlier rings while the server is frozen or its schemes hang,
    // and the first bell comes at its second.
    void ringsFromStoredCopyAtStart_data()
    {
        QTest::addColumn<bool>("greetingAnswered");
        QTest::newRow("frozen server") << false;
        QTest::newRow("scheme requests hang") << true;
    }
    void ringsFromStoredCopyAtStart()
    {
        QFETCH(bool, greetingAnswered);
        zvtest::RawServer http([](QTcpSocket *s, const QByteArray &seen) {
            if (seen.startsWith("GET /zvonok/spisok.ini ") && seen.contains("\r\n\r\n"))
                s->write(zvtest::httpOk(toAnsi("\r\n\r\n---\r\n\r\n\r\n---\r\nСмена\r\n")));
        });   // the scheme requests get no answer
        zvtest::RawServer tcp;
        if (greetingAnswered)
            tcp.handler = [&](QTcpSocket *s, const QByteArray &) { s->write("conec$" + QByteArray::number(http.port()) + "$$$$$$$u$p$"); };
        AppRig rig;
        quick(rig);
        storeEarlierCopy(rig, "Смена");
        rig.settings(serverSettings("127.0.0.1", tcp.portText()));
        rig.start();
        QVERIFY(tickAt(rig, QTime(10, 45, 0)).isEmpty());
        QCOMPARE(tickAt(rig, QTime(10, 45, 1)), QStringList{"play end"});   // one second after the last lesson
        QVERIFY(rig.strip->stripText().startsWith("Смена\r\n"));
        if (!greetingAnswered)   // after the reply time: the same notice as a failed connection
            QTRY_VERIFY_WITH_TIMEOUT(rig.stripUi.trayIcon->toolTip().contains("сохраненной копии"), 3000);
        QTest::qWait(1000);
        QVERIFY(rig.day.ringing());
        rig.messages();
    }

    // "Обновить" while the server is frozen: the classroom keeps ringing from what it loaded.
    void refreshKeepsRinging()
    {
        School school;
        school.schemes({"Первая смена"}, "10:00-10:45");
        school.start();
        AppRig rig;
        quick(rig);
        rig.settings(serverSettings("127.0.0.1", school.port()));
        rig.start();
        QTRY_COMPARE_WITH_TIMEOUT(rig.day.schemeNames().size(), 1, 5000);
        QTRY_VERIFY(rig.day.link().state() == ServerLink::State::RefreshWait);

        zvtest::RawServer frozen;
        // The options saved with the frozen server's port refresh the list, as "Обновить" does after.
        zv::Settings frozenPort = rig.day.appliedSettings();
        frozenPort.port = frozen.portText();
        QCOMPARE(rig.day.saveSettings(frozenPort), QString());
        rig.stripUi.refreshAction->trigger();
        QVERIFY(rig.day.ringing());
        QCOMPARE(rig.day.schemeNames(), QStringList({"Первая смена"}));
        QTRY_VERIFY_WITH_TIMEOUT(frozen.connections >= 1, 2000);
        tickAt(rig, QTime(10, 45, 0));
        QCOMPARE(tickAt(rig, QTime(10, 45, 1)), QStringList{"play end"});
        QTest::qWait(1000);   // past the reply time: a failed refresh, the bells go on
        QVERIFY(rig.day.ringing());
        QCOMPARE(rig.day.schemeNames(), QStringList({"Первая смена"}));
        QVERIFY(rig.strip->stripText().startsWith("Первая смена\r\n"));
        rig.messages();
    }

    // Without a tray a refresh failing again and again leaves one box on screen, in Russian,
    // naming the address and not the password.
    void oneMessagePerTrouble()
    {
        zvtest::RawServer http([](QTcpSocket *s, const QByteArray &seen) {
            if (seen.contains("\r\n\r\n"))
                s->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        });
        zvtest::RawServer tcp([&](QTcpSocket *s, const QByteArray &) {
            s->write("conec$" + QByteArray::number(http.port()) + "$$$$$$$school$pw-secret$");
        });
        AppRig rig;
        quick(rig, 300);
        storeEarlierCopy(rig, "Смена");
        rig.settings(serverSettings("127.0.0.1", tcp.portText()));
        rig.start();
        QTRY_VERIFY_WITH_TIMEOUT(http.connections >= 4, 5000);
        QVERIFY(rig.day.ringing());
        const QStringList shown = rig.messages();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].contains("не найден") && shown[0].contains("127.0.0.1:" + http.portText()), qPrintable(shown[0]));
        QVERIFY(!shown[0].contains("pw-secret"));
        QTRY_VERIFY_WITH_TIMEOUT(http.connections >= 7, 5000);
        QVERIFY(rig.messages().isEmpty());   // told once while it lasts
    }

    // The settings' "Сохранить": address and port checks.
    void saveChecks_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("savedIp");
        QTest::addColumn<QString>("savedPort");
        QTest::newRow("typed with zeros") << "192.168.001.010" << "5100" << true << "192.168.001.010" << "5100";
        QTest::newRow("three parts") << "192.168.1" << "5100" << true << "" << "5100";
        QTest::newRow("256") << "256.1.1.1" << "5100" << true << "" << "5100";
        QTest::newRow("port not a number") << "10.0.0.1" << "51a" << true << "10.0.0.1" << "";
        QTest::newRow("port too large") << "10.0.0.1" << "70000" << false << "" << "";
        QTest::newRow("port zero") << "10.0.0.1" << "0" << false << "" << "";
    }
    void saveChecks()
    {
        QFETCH(QString, ip);
        QFETCH(QString, port);
        QFETCH(bool, saved);
        AppRig rig;
        quick(rig);
        rig.settings(zvtest::localSettings());
        rig.start();
        const QByteArray before = rig.settingBytes();
        rig.ui.serverAddressEdit->setText(ip);
        rig.ui.serverPortEdit->setText(port);
        rig.ui.saveSettingsButton->click();
        QVERIFY(rig.ui.scheduleGroup->isEnabled());
        const QStringList shown = rig.messages();
        if (!saved) {
            QCOMPARE(rig.settingBytes(), before);
            QCOMPARE(shown.size(), 1);
            QVERIFY(shown.first().contains("от 1 до 65535"));
            return;
        }
        const QStringList lines = readAnsiLines(rig.folder.file("setting.ini")).lines;
        QTEST(lines[3], "savedIp");
        QTEST(lines[4], "savedPort");
    }
};

QTEST_MAIN(TstLinkWiring)
#include "tst_linkwiring.moc"
