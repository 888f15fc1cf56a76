// The real school day with its link against the real school server on 127.0.0.1: after the
// exchange and after a bell the classroom is on the server's board, with its name, its scheme and
// its last bell; a bell the journal never got turns the row red, and so does a clock found off.
#include "common/programfolder.h"
#include "common/recordingsound.h"
#include "core/journal.h"
#include "core/settingsfile.h"
#include "core/textfile.h"
#include "day/classroomstatus.h"
#include "day/schoolday.h"
#include "link/serverlink.h"
#include "schoolserver/schoolserver.h"
#include "schoolserver/statuspage.h"

#include <QSignalSpy>
#include <QSysInfo>
#include <QtTest>

using namespace zv;
using namespace zvtest;

namespace {
struct School {
    QTemporaryDir root;
    SchoolServer server;
    School()
    {
        QDir().mkpath(root.filePath("zvonok"));
        writeAnsiLines(root.filePath("zvonok/spisok.ini"), QStringList{"", "", "---", "", "", "---", "Первая смена"});
        writeAnsiLines(root.filePath("zvonok/Первая смена.ini"), ProgramFolder::everyDay("10:00-10:45"));
        server.log = [](const QString &) {};
        SchoolServer::Options o;
        o.root = root.path();
        o.address = QHostAddress::LocalHost;
        o.user = "school";
        o.password = "pw";
        if (!server.listen(o).isEmpty())
            qFatal("the school server did not start");
    }
    std::optional<StatusBoard::Entry> entry(const QString &name)
    {
        for (const StatusBoard::Entry &e : server.board().entries())
            if (e.report.name == name)
                return e;
        return {};
    }
};

// A classroom on the server source with announcements on, its day's clock at 09:59:57 of a
// Monday: days off the server's.
struct Classroom {
    ProgramFolder folder;
    QDateTime now{QDate(2026, 12, 14), QTime(9, 59, 57)};
    RecordingSound sound;
    SchoolDay day{folder.path(), [this] { return now; }, folder.file("zvonok")};

    explicit Classroom(School &school)
    {
        QStringList lines{"1", "1", "1", "127.0.0.1", QString::number(school.server.tcpPort()), "1", "0", "1", "0", "800", "500",
                          "0", "1", "1", "1", "", "", "", "0", "0", "0"};
        writeAnsiLines(folder.file("setting.ini"), lines);
        writeAnsiLines(folder.file("options.ini"), {"computer_name=Кабинет 12"});
        ServerLink::Timing t;
        t.pollMs = 20;
        t.retryMs = 300;
        day.link().setTiming(t);
        StatusReporter::Timing r;
        r.minGapMs = 300;
        day.classroomStatus().reporter().setTiming(r);
        day.classroomStatus().setBellSettleMs(300);
        day.classroomStatus().setSoundOutput("Динамики");
        day.setSound(&sound);
    }
};
} // namespace

class TstClassroomStatus : public QObject {
    Q_OBJECT
    QTemporaryDir config;

private slots:
    void initTestCase() { qputenv("XDG_CONFIG_HOME", config.path().toUtf8()); }

    // After the exchange the classroom is on the board; after its bell, with the bell as journalled.
    void onTheBoardWithItsLastBell()
    {
        School school;
        Classroom c(school);
        QSignalSpy answered(&c.day.classroomStatus().reporter(), &StatusReporter::answered);
        c.day.start();
        QVERIFY2(answered.wait(10000), "no report after the exchange");
        QCOMPARE(answered.first().first().toInt(), 200);
        std::optional<StatusBoard::Entry> e = school.entry("Кабинет 12");
        QVERIFY(e);
        QCOMPARE(e->report.scheme, QString("Первая смена"));
        QVERIFY(e->report.serverSource && !e->report.onStoredCopy);
        QCOMPARE(e->report.dayKind, QString("обычный"));
        QCOMPARE(e->report.audioOutput, std::optional<QString>("Динамики"));
        QVERIFY(!e->report.lastBell);
        QCOMPARE(e->address, QString("127.0.0.1"));

        // The bell at 10:00:00: the engine rings it, the players journal it, the report follows.
        for (const QTime t : {QTime(9, 59, 58), QTime(9, 59, 59), QTime(10, 0, 0)}) {
            c.now = QDateTime(QDate(2026, 12, 14), t);
            c.day.tick(c.now);
        }
        QCOMPARE(c.sound.plays(), QStringList{"play begin"});
        QVERIFY(Journal(c.folder.path()).append({c.now, "Первая смена", "begin", "begin.mp3", "звучит", 42}).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(school.entry("Кабинет 12")->report.expectedBell.isValid(), 5000);
        e = school.entry("Кабинет 12");
        QCOMPARE(e->report.lastBell->kind, QString("begin"));
        QCOMPARE(e->report.lastBell->outcome, QString("звучит"));
        QCOMPARE(e->report.lastBell->onsetMs, std::optional<int>(42));
        QCOMPARE(e->report.expectedBell, c.now);

        // The page shows it.
        const QString html = QString::fromUtf8(statusPageHtml(school.server.board().entries(), QDateTime::currentDateTimeUtc()));
        QVERIFY2(html.contains("<td>Кабинет 12</td>"), qPrintable(html));
        QVERIFY(html.contains("10:00:00 начало урока"));
        QVERIFY(html.contains("<td>звучит</td>"));
    }

    // A bell the engine rang that the journal never got: red on the server, "не прозвучал".
    void missingBellIsRed()
    {
        School school;
        Classroom c(school);
        QSignalSpy answered(&c.day.classroomStatus().reporter(), &StatusReporter::answered);
        c.day.start();
        QVERIFY2(answered.wait(10000), "no report after the exchange");
        for (const QTime t : {QTime(9, 59, 58), QTime(9, 59, 59), QTime(10, 0, 0)}) {
            c.now = QDateTime(QDate(2026, 12, 14), t);
            c.day.tick(c.now);
        }
        QTRY_VERIFY_WITH_TIMEOUT(school.entry("Кабинет 12")->report.expectedBell.isValid(), 5000);
        const StatusBoard::Entry e = *school.entry("Кабинет 12");
        const StatusVerdict v = judgeStatus(e.report, e.heard, e.heard);
        QCOMPARE(v.state, StatusVerdict::State::Alarm);
        QVERIFY2(v.reasons.join(";").contains("не прозвучал звонок 10:00:00"), qPrintable(v.reasons.join(";")));
    }

    // The classroom's clock is days off the server's: the reports after the first one say so.
    void clockOffTheServer()
    {
        School school;
        Classroom c(school);
        QSignalSpy answered(&c.day.classroomStatus().reporter(), &StatusReporter::answered);
        c.day.start();
        QTRY_VERIFY_WITH_TIMEOUT(answered.size() >= 2, 10000);
        const StatusBoard::Entry e = *school.entry("Кабинет 12");
        QVERIFY(e.report.clockOffsetMs);
        const qint64 expected = QDateTime::currentDateTime().msecsTo(c.now);
        QVERIFY2(qAbs(*e.report.clockOffsetMs - expected) < 3000,
                 qPrintable(QString("%1 vs %2").arg(*e.report.clockOffsetMs).arg(expected)));
        QVERIFY(judgeStatus(e.report, e.heard, e.heard).reasons.join(";").contains("часы"));
    }

    // Without "Имя компьютера" the host name stands in; the local source sends nothing.
    void nameAndLocalSource()
    {
        School school;
        Classroom c(school);
        QFile::remove(c.folder.file("options.ini"));
        c.day.start();
        QVERIFY(!c.day.classroomStatus().report().name.isEmpty());
        QCOMPARE(c.day.classroomStatus().report().name, cleanComputerName(QSysInfo::machineHostName()));
        Classroom local(school);
        QStringList lines = readAnsiLines(local.folder.file("setting.ini")).lines;
        lines[0] = "0";
        writeAnsiLines(local.folder.file("setting.ini"), lines);
        QSignalSpy answered(&local.day.classroomStatus().reporter(), &StatusReporter::answered);
        local.day.start();
        local.day.classroomStatus().reporter().reportSoon();
        QVERIFY(!answered.wait(1000));
    }
};

QTEST_GUILESS_MAIN(TstClassroomStatus)
#include "tst_classroomstatus.moc"
