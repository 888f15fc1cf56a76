// Where each file lies in the program folder, and the names that must not lead out of it.
#include "core/programpaths.h"

#include <QtTest>

using namespace zv;

// The rows hold paths already worked out in paths_data(), so paths() only compares two strings.
class TstProgramPaths : public QObject {
    Q_OBJECT
private slots:
    void paths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        const ProgramPaths p("/p");
        QTest::newRow("settings") << p.settingsFile() << "/p/setting.ini";
        // A slash at the end of the root must not be doubled in the result.
        QTest::newRow("settings, folder with a slash") << ProgramPaths("/p/").settingsFile() << "/p/setting.ini";
        QTest::newRow("journal folder") << p.journalDir() << "/p/journal";
        // The day is dropped: any date in March 2026 gives 2026-03.txt, so a month shares one
        // file, and the month has two digits, which keeps names in date order.
        QTest::newRow("journal of March") << p.journalFile(QDate(2026, 3, 31)) << "/p/journal/2026-03.txt";
        QTest::newRow("journal of December") << p.journalFile(QDate(2026, 12, 1)) << "/p/journal/2026-12.txt";
        QTest::newRow("music") << p.musicDir() << "/p/music";
        QTest::newRow("sound") << p.soundDir() << "/p/sound";
        // Voices have a folder for each moment, with files picked by name; bells have a single
        // file for each moment, under sound/2.
        QTest::newRow("voice folder begin") << p.voiceDir("begin") << "/p/sound/1/begin";
        QTest::newRow("voice folder break") << p.voiceDir("peremena") << "/p/sound/1/peremena";
        QTest::newRow("voice folder end") << p.voiceDir("end") << "/p/sound/1/end";
        QTest::newRow("voice") << p.voiceFile("end", "Звонок 1.mp3") << "/p/sound/1/end/Звонок 1.mp3";
        QTest::newRow("bell begin") << p.bellFile("begin") << "/p/sound/2/begin.mp3";
        QTest::newRow("bell break") << p.bellFile("peremena") << "/p/sound/2/peremena.mp3";
        QTest::newRow("bell end") << p.bellFile("end") << "/p/sound/2/end.mp3";
        QTest::newRow("local folder") << p.sourceDir(Source::Local) << "/p/local";
        QTest::newRow("server folder") << p.sourceDir(Source::Server) << "/p/server";
        QTest::newRow("local list") << p.listFile(Source::Local) << "/p/local/spisok.ini";
        QTest::newRow("server list") << p.listFile(Source::Server) << "/p/server/spisok.ini";
        QTest::newRow("local days off") << p.daysOffFile(Source::Local) << "/p/local/kanikuly.ini";
        QTest::newRow("server days off") << p.daysOffFile(Source::Server) << "/p/server/kanikuly.ini";
        QTest::newRow("scheme") << p.schemeFile(Source::Local, "Основное") << "/p/local/Основное.ini";
        QTest::newRow("scheme with spaces") << p.schemeFile(Source::Server, "7 класс, суббота") << "/p/server/7 класс, суббота.ini";
        // Before a source is chosen there is no source folder.
        QTest::newRow("folder of no source") << p.sourceDir(Source::None) << "";
        // The file paths must be empty as well: joining "/spisok.ini" to an empty folder would
        // name a file at the root of the disk.
        QTest::newRow("list of no source") << p.listFile(Source::None) << "";
        QTest::newRow("days off of no source") << p.daysOffFile(Source::None) << "";
        QTest::newRow("scheme of no source") << p.schemeFile(Source::None, "Основное") << "";
        // Separators of both kinds, an absolute path, the two dot names and the empty name all
        // give an empty path. The backslash is refused on every platform, though only Windows
        // treats it as a separator.
        for (const char *name : {"../x", "a/b", "/etc/passwd", "..\\setting", "a\\b", "..", ".", ""}) {
            // The name goes into the row's title, so a failure tells which one got through.
            QTest::addRow("scheme \"%s\"", name) << p.schemeFile(Source::Local, name) << "";
            QTest::addRow("voice \"%s\"", name) << p.voiceFile("begin", name) << "";
        }
    }
    void paths()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(path, expected);
    }

    void folders()
    {
        const ProgramPaths p("/p");
        // Lists are compared in order, so local has to come before server.
        QCOMPARE(p.sourceDirs(), (QStringList{"/p/local", "/p/server"}));
        // music is among the kept folders, while sound and journal are not.
        QCOMPARE(p.keptFolders(), (QStringList{"/p/local", "/p/server", "/p/music"}));
    }
};

QTEST_GUILESS_MAIN(TstProgramPaths)
#include "tst_programpaths.moc"
