// The school day without any window: it starts, reads and saves its options, and rings.
#include "common/programfolder.h"
#include "common/recordingsound.h"
#include "core/daysoff.h"
#include "core/textfile.h"
#include "day/schoolday.h"

#include <QSignalSpy>
#include <QtTest>

using namespace zv;
using namespace zvtest;

namespace {
// setting.ini of a local school with announcements on.
QStringList localLines()
{
    return {"0", "1", "1", "", "", "1", "0", "1", "0", "800", "500", "0", "1", "1", "1", "", "", "", "0", "0", "0"};
}

struct Day {
    ProgramFolder folder;
    QDateTime now{QDate(2026, 12, 14), QTime(7, 59, 58)};   // a Monday
    RecordingSound sound;
    // An executable path inside the folder, so the autostart entry is the test's own.
    SchoolDay day{folder.path(), [this] { return now; }, folder.file("zvonok")};
    QStringList problems;

    Day()
    {
        day.setSound(&sound);
        QObject::connect(&day, &SchoolDay::problem, [this](const Problem &p) { problems << p.text; });
    }
    void settings(const QStringList &lines) { QVERIFY(writeAnsiLines(folder.file("setting.ini"), lines).isEmpty()); }
    QStringList settingLines() const { return readAnsiLines(folder.file("setting.ini")).lines; }
    // Ticks each second up to `hms` on today's date, and returns what the engine asked for.
    QStringList runTo(const QString &hms)
    {
        sound.calls.clear();
        const QDateTime until(now.date(), QTime::fromString(hms, "H:mm:ss"));
        for (; now <= until; now = now.addSecs(1))
            day.tick(now);
        return sound.calls;
    }
};
} // namespace

class TstSchoolDayModel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("XDG_CONFIG_HOME", QDir::temp().filePath("zvonok-model-test").toUtf8()); }

    // No settings window, no strip: the day reads its folder and rings.
    void ringsWithoutWindows()
    {
        Day d;
        d.folder.scheme("Основное", {"8:00-8:45"});
        d.folder.list({"Основное"});
        d.settings(localLines());
        d.day.start();
        QVERIFY(d.day.ringing());
        QCOMPARE(d.day.schemeInUse(), QString("Основное"));
        QCOMPARE(d.runTo("8:00:00").filter("play"), QStringList{"play begin"});
        // The strip's state as properties, for anything that binds to them.
        QVERIFY(d.day.property("stripText").toString().startsWith("Основное\r\nИдет 1 урок"));
        QCOMPARE(d.day.property("stripTextShown").toBool(), true);
        QCOMPARE(d.day.property("arrows").value<SchoolDay::Arrows>(), SchoolDay::Arrows::ForWhiteText);
        QVERIFY(d.problems.isEmpty());
    }

    // The first start writes the options the program starts with, byte for byte, and makes its folders.
    void firstStart()
    {
        Day d;
        for (const char *voice : {"sound/1/end/b-end.mp3", "sound/1/end/a-end.mp3", "sound/1/begin/begin.mp3"}) {
            QDir().mkpath(QFileInfo(d.folder.file(voice)).path());
            QFile f(d.folder.file(voice));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QSignalSpy applied(&d.day, &SchoolDay::settingsApplied);
        d.day.start();
        QFile f(d.folder.file("setting.ini"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("0\r\n0\r\n1\r\n\r\n\r\n1\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n1\r\n1\r\n"
                                         "\r\n\r\na-end.mp3\r\n0\r\n0\r\n0\r\n"));
        for (const char *folder : {"local", "server", "music"})
            QVERIFY(QFileInfo(d.folder.file(folder)).isDir());
        QCOMPARE(d.day.source(), Source::Local);
        QCOMPARE(d.day.stripText(), QString("Список звонков пуст"));
        QVERIFY(!applied.isEmpty());
        // The pickers' first entries are in force for the kinds that have voices.
        QCOMPARE(d.day.settings().sound[0], QString("begin.mp3"));
        QCOMPARE(d.day.soundChoice().kinds[2].pickedText, QString("a-end.mp3"));
        QVERIFY(d.problems.isEmpty());
    }

    // A setting.ini that cannot be read is told, and the program runs on the options it held.
    void unreadableSettings()
    {
        Day d;
        QFile big(d.folder.file("setting.ini"));   // far bigger than any setting.ini
        QVERIFY(big.open(QIODevice::WriteOnly));
        big.write(QByteArray(2 * 1024 * 1024, '1'));
        big.close();
        d.day.start();
        QCOMPARE(d.problems.size(), 1);
        QVERIFY2(d.problems[0].endsWith("Программа работает с прежними настройками."), qPrintable(d.problems[0]));
        QCOMPARE(d.day.source(), Source::Local);
        QCOMPARE(QFileInfo(d.folder.file("setting.ini")).size(), 2 * 1024 * 1024);   // nothing written over it
    }

    // "Сохранить" through the day: checked, written, in force with its source; refused ones change nothing.
    void saving_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("notice");
        QTest::newRow("server source") << "7000" << "10.0.0.5" << true << false;
        QTest::newRow("a host name is not kept") << "7000" << "school.local" << true << true;
        QTest::newRow("port out of range refused") << "70000" << "10.0.0.5" << false << false;
    }
    void saving()
    {
        QFETCH(QString, port);
        QFETCH(QString, ip);
        QFETCH(bool, saved);
        QFETCH(bool, notice);
        Day d;
        d.folder.scheme("Основное", {"8:00-8:45"});
        d.folder.list({"Основное"});
        d.settings(localLines());
        d.day.start();
        Settings s = d.day.appliedSettings();
        s.local = false;
        s.ip = ip;
        s.port = port;
        QString addressNotice;
        const QString err = d.day.saveSettings(s, &addressNotice);
        QCOMPARE(err.isEmpty(), saved);
        QCOMPARE(!addressNotice.isEmpty(), notice);
        if (!saved) {
            QCOMPARE(d.settingLines(), localLines());
            QCOMPARE(d.day.source(), Source::Local);
            QVERIFY(d.day.ringing());   // the bells go on
            return;
        }
        QCOMPARE(d.settingLines().value(0), QString("1"));
        QCOMPARE(d.settingLines().value(3), notice ? QString() : ip);
        QCOMPARE(d.day.source(), Source::Server);
        QCOMPARE(d.day.serverAddress(), notice ? QString() : ip);
        QVERIFY(d.day.serverPagesOn());
    }

    // The days-off editor's writing: the file, and the engine silent on those days at once.
    void daysOffWritten()
    {
        Day d;
        d.folder.scheme("Основное", {"8:00-8:45"});
        d.folder.list({"Основное"});
        d.settings(localLines());
        d.day.start();
        QSignalSpy loaded(&d.day, &SchoolDay::daysOffLoaded);
        const DayOffPeriod today{d.now.date(), d.now.date(), "Субботник"};
        QCOMPARE(d.day.setDaysOff({today}), QString());
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(readAnsiLines(d.folder.file("local/kanikuly.ini")).lines, QStringList{"14.12.2026 Субботник"});
        QCOMPARE(d.runTo("8:00:00").filter("play"), QStringList());

        // The server's copy is the server's: the day does not write it.
        Settings server = d.day.appliedSettings();
        server.local = false;
        QCOMPARE(d.day.saveSettings(server), QString());
        QVERIFY(!d.day.setDaysOff({}).isEmpty());
        QVERIFY(!QFileInfo::exists(d.folder.file("server/kanikuly.ini")));
    }

    // "Проигрывать схемы по порядку": the day puts the next scheme in use after the end of lessons.
    void schemesInTurn()
    {
        Day d;
        d.folder.scheme("A", {"8:00-8:45"});
        d.folder.scheme("B", {"9:00-9:45"});
        d.folder.list({"A", "B"});
        QStringList lines = localLines();
        lines[19] = "1";
        d.settings(lines);
        d.day.start();
        QCOMPARE(d.day.schemeInUse(), QString("A"));
        QSignalSpy turned(&d.day, &SchoolDay::schemeInUseChanged);
        d.runTo("8:45:01");
        QCOMPARE(d.day.schemeInUse(), QString("B"));
        QCOMPARE(turned.count(), 1);
        QCOMPARE(turned[0][0].toString(), QString("B"));
        QCOMPARE(d.day.ringingScheme().bellTable.start(1, 1), QString("9:00"));
        QCOMPARE(d.day.soundChoice().schemeNumber, 2);
    }
};

QTEST_GUILESS_MAIN(TstSchoolDayModel)
#include "tst_schoolday_model.moc"
