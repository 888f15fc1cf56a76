/*
 * Checks how autostart is turned on and off through a desktop entry in the user's configuration
 * folder, and how the program's path and folder are written into it. XDG_CONFIG_HOME points into a
 * temporary folder, so the user's real autostart entries stay untouched. applyAutostart returns an
 * empty string on success and a message on failure, and most tests then read the entry back from
 * disk.
 */
#include "core/autostart.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace zv;

class TstAutostart : public QObject {
    Q_OBJECT
    QTemporaryDir home;
    // A file that cannot be opened gives an empty string, so the text checks in the callers fail
    // instead of passing by accident.
    QString readAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private slots:
    // Runs before each test and each data row. The config folder is only named here, not created,
    // so applyAutostart has to make it together with the autostart folder inside.
    void init() { qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath("config").toUtf8()); }
    void cleanup() { QDir(QDir(home.path()).filePath("config")).removeRecursively(); }

    void onCreatesOffDeletes()
    {
        const QString exe = "/opt/school/zvonok";
        const QString entry = QDir(home.path()).filePath("config/autostart/zvonok.desktop");
        QCOMPARE(autostartEntryPath(exe), entry);
        QCOMPARE(applyAutostart(true, exe), QString());
        const QString text = readAll(entry);
        QVERIFY(text.startsWith("[Desktop Entry]\n"));
        // The line break in front ties the match to the start of a line. Exec is quoted, while
        // Path is written bare.
        QVERIFY(text.contains("\nExec=\"/opt/school/zvonok\"\n"));
        QVERIFY(text.contains("\nPath=/opt/school\n"));
        QCOMPARE(applyAutostart(false, exe), QString());
        QVERIFY(!QFile::exists(entry));
        QCOMPARE(applyAutostart(false, exe), QString());   // none there: no error
    }

    void existingEntryIsKept()
    {
        const QString exe = "/opt/school/zvonok";
        QCOMPARE(applyAutostart(true, exe), QString());
        QFile f(autostartEntryPath(exe));
        QVERIFY(f.open(QIODevice::Append));
        // The added line marks the file as edited. If turning autostart on again wrote the entry
        // anew, the mark would be gone.
        f.write("X-Edited=true\n");
        f.close();
        QCOMPARE(applyAutostart(true, exe), QString());
        QVERIFY(readAll(autostartEntryPath(exe)).endsWith("X-Edited=true\n"));
    }

    // Two program folders on one computer: turning autostart off in one leaves the other's entry.
    void offTouchesOnlyThisCopysEntry_data()
    {
        QTest::addColumn<QString>("execTail");   // what follows the program on the entry's Exec line
        QTest::addColumn<bool>("otherCopy");     // the entry starts the other folder's program
        QTest::addColumn<bool>("removed");
        QTest::newRow("the other copy's entry stays") << "" << true << false;
        QTest::newRow("the other copy, started with options") << " --folder x" << true << false;
        QTest::newRow("this copy's entry goes") << "" << false << true;
        QTest::newRow("this copy, started with options") << " --folder x" << false << true;
    }
    void offTouchesOnlyThisCopysEntry()
    {
        QFETCH(QString, execTail);
        QFETCH(bool, otherCopy);
        QFETCH(bool, removed);
        // Both copies share one entry path, so the decision to delete has to rest on which program
        // the Exec line starts, with or without options after it.
        QTemporaryDir first, second;
        const QString exeA = QDir(first.path()).filePath("zvonok");
        const QString exeB = QDir(second.path()).filePath("zvonok");
        for (const QString &exe : {exeA, exeB}) {
            QFile f(exe);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QCOMPARE(autostartEntryPath(exeA), autostartEntryPath(exeB));   // one entry name for both
        QCOMPARE(applyAutostart(true, otherCopy ? exeA : exeB), QString());
        const QString entry = autostartEntryPath(exeB);
        QString text = readAll(entry);
        // The + 1 steps over the line break that opens the Exec line. Without it the search would
        // find that same break, and the tail would land before Exec instead of at its end.
        const qsizetype execEnd = text.indexOf('\n', text.indexOf("\nExec=") + 1);
        text.insert(execEnd, execTail);
        QFile f(entry);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
        // Closing flushes the new text to disk before applyAutostart reads the entry.
        f.close();

        // Autostart is turned off for the second copy in all rows; only the program named in the
        // entry differs.
        QCOMPARE(applyAutostart(false, exeB), QString());
        QCOMPARE(!QFile::exists(entry), removed);
    }

    void execQuoting_data()
    {
        QTest::addColumn<QString>("exe");
        QTest::addColumn<QString>("exec");
        QTest::newRow("spaces") << "/home/u/Школа звонки/zvonok" << "Exec=\"/home/u/Школа звонки/zvonok\"";
        // Two layers of escaping add up. Quoting puts a backslash before $ and ", then the rules
        // for string values double that backslash, so the file holds \\$ and \\".
        QTest::newRow("dollar and quote") << "/srv/a$b\"c/zvonok" << "Exec=\"/srv/a\\\\$b\\\\\"c/zvonok\"";
        // One backslash becomes two by quoting and four by the second layer.
        QTest::newRow("backslash") << "/srv/a\\b/zvonok" << "Exec=\"/srv/a\\\\\\\\b/zvonok\"";
        // A single % would start a field code such as %f in an Exec line, so it is doubled.
        QTest::newRow("percent") << "/srv/100%/zvonok" << "Exec=\"/srv/100%%/zvonok\"";
    }
    void execQuoting()
    {
        QFETCH(QString, exe);
        QFETCH(QString, exec);
        const QStringList lines = desktopEntry(exe).split('\n');
        QVERIFY2(lines.contains(exec), qPrintable(desktopEntry(exe)));
    }

    // The entry starts the same command the program was started with: a program folder away from
    // the executable (an installed program's user folder) is passed on with --folder.
    void programFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QString>("path");
        QTest::newRow("beside the program") << "" << "Exec=\"/usr/lib/zvonok/zvonok\"" << "Path=/usr/lib/zvonok";
        // The trailing slash must not make this look like a different folder, or a needless
        // --folder would be added.
        QTest::newRow("the program's own folder given") << "/usr/lib/zvonok/" << "Exec=\"/usr/lib/zvonok/zvonok\""
                                                        << "Path=/usr/lib/zvonok";
        QTest::newRow("user folder") << "/home/u/.local/share/zvonok"
                                     << "Exec=\"/usr/lib/zvonok/zvonok\" --folder \"/home/u/.local/share/zvonok\""
                                     << "Path=/home/u/.local/share/zvonok";
        // The dollar sign is escaped in Exec only; Path takes the folder as it is.
        QTest::newRow("folder with space and dollar")
            << "/home/u/Мои $звонки" << "Exec=\"/usr/lib/zvonok/zvonok\" --folder \"/home/u/Мои \\\\$звонки\""
            << "Path=/home/u/Мои $звонки";
    }
    void programFolder()
    {
        QFETCH(QString, folder);
        QFETCH(QString, exec);
        QFETCH(QString, path);
        QCOMPARE(applyAutostart(true, "/usr/lib/zvonok/zvonok", folder), QString());
        const QStringList lines = readAll(autostartEntryPath("/usr/lib/zvonok/zvonok")).split('\n');
        QVERIFY2(lines.contains(exec), qPrintable(lines.join('\n')));
        QVERIFY2(lines.contains(path), qPrintable(lines.join('\n')));
    }

    void blockedFolderIsReported()
    {
        QFile block(QDir(home.path()).filePath("config"));
        QVERIFY(block.open(QIODevice::WriteOnly));   // a file where the config folder should be
        block.close();
        QVERIFY(!applyAutostart(true, "/opt/school/zvonok").isEmpty());
        // cleanup() would not delete this, since removeRecursively works on folders and a plain
        // file stands here.
        QFile::remove(block.fileName());
    }
};

QTEST_GUILESS_MAIN(TstAutostart)
#include "tst_autostart.moc"
