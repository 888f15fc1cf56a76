#include "core/autostart.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace zv;

class TstAutostart : public QObject {
    Q_OBJECT
    QTemporaryDir home;
    QString readAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    static bool write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
    QString root() const { return QDir(home.path()).filePath("folders"); }

private slots:
    void init() { qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath("config").toUtf8()); }
    void cleanup()
    {
        QDir(QDir(home.path()).filePath("config")).removeRecursively();
        QDir(root()).removeRecursively();
    }

    // The entry, as the session's autostart reads it (GLib's, through gio), starts the program on
    // its folder whatever the folder is called; its file name stays plain.
    void entryStartsTheProgramOnItsFolder_data()
    {
        QTest::addColumn<QString>("name");   // of the program folder
        QTest::addColumn<QString>("exe");    // where the program file lies, under the same root
        QTest::newRow("beside the program") << "zvonok" << "zvonok/zvonok";
        QTest::newRow("Cyrillic and spaces") << "Мои звонки" << "Мои звонки prog/zvonok";
        QTest::newRow("Cyrillic and spaces, beside the program") << "Мои звонки" << "Мои звонки/zvonok";
        QTest::newRow("quotes") << "a\"b'c\"" << "a\"b'c\" prog/zvonok";
        QTest::newRow("newline") << "a\nb" << "a\nb prog/zvonok";
        QTest::newRow("tab and carriage return") << "a\tb\rc" << "a\tb\rc prog/zvonok";
        QTest::newRow("backslashes") << "a\\b\\\\c\\" << "a\\b\\\\c\\ prog/zvonok";
        QTest::newRow("dollar and backtick") << "$HOME `id` $(id)" << "$HOME `id` $(id) prog/zvonok";
        QTest::newRow("spaces at both ends") << " a " << " a  prog/zvonok";
        // GLib looks for the program file before it turns %% into %, so it starts no program file
        // with % in its path, from any entry; a folder with % it passes on.
        QTest::newRow("percent and field codes") << "100% %f %%u" << "prog/zvonok";
    }
    void entryStartsTheProgramOnItsFolder()
    {
        QFETCH(QString, name);
        QFETCH(QString, exe);
        const QString gio = QStandardPaths::findExecutable("gio");
        QVERIFY2(!gio.isEmpty(), "gio (Debian package libglib2.0-bin) launches the entry as a session does");
        const QString folder = QDir(root()).filePath(name);
        exe = QDir(root()).filePath(exe);
        const QString out = QDir(home.path()).filePath("started");
        QFile::remove(out);
        // A stand-in for the program: writes its working directory and arguments, NUL-separated.
        QVERIFY(write(exe, "#!/bin/sh\nprintf '%s\\0' \"$PWD\" \"$@\" > '" + out.toUtf8() + ".part' && mv '"
                               + out.toUtf8() + ".part' '" + out.toUtf8() + "'\n"));
        QVERIFY(QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(QDir().mkpath(folder));

        QCOMPARE(applyAutostart(true, exe, folder), QString());
        const QString entry = autostartEntryPath(exe, folder);
        QVERIFY2(QRegularExpression("^zvonok-[0-9a-f]{16}\\.desktop$").match(QFileInfo(entry).fileName()).hasMatch(),
                 qPrintable(entry));
        QProcess launch;
        launch.start(gio, {"launch", entry});
        QVERIFY2(launch.waitForFinished(10000), "gio launch did not end within 10 s");
        QVERIFY2(launch.exitCode() == 0, launch.readAllStandardError().constData());
        QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(out), qPrintable("the entry started nothing:\n" + readAll(entry)), 10000);
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QStringList started = QString::fromUtf8(f.readAll()).split(QChar(0));
        started.removeLast();   // after the last NUL
        QStringList expected{QFileInfo(folder).canonicalFilePath()};
        if (QFileInfo(exe).absolutePath() != folder)
            expected << "--folder" << folder;
        QCOMPARE(started, expected);

        QCOMPARE(applyAutostart(false, exe, folder), QString());
        QVERIFY(!QFile::exists(entry));
    }

    // Two program folders on one computer: each has its entry, and turning autostart off in one
    // leaves the other's.
    void eachFolderHasItsOwnEntry()
    {
        const QString exe = "/usr/lib/zvonok/zvonok";
        const QString a = QDir(root()).filePath("a"), b = QDir(root()).filePath("b");
        QVERIFY(QDir().mkpath(a) && QDir().mkpath(b));
        QCOMPARE(applyAutostart(true, exe, a), QString());
        QCOMPARE(applyAutostart(true, exe, b), QString());
        const QString entryA = autostartEntryPath(exe, a), entryB = autostartEntryPath(exe, b);
        QVERIFY(entryA != entryB);
        QVERIFY(readAll(entryA).contains("\nPath=" + a + "\n"));
        QVERIFY(readAll(entryB).contains("\nPath=" + b + "\n"));
        QCOMPARE(applyAutostart(false, exe, b), QString());
        QVERIFY(!QFile::exists(entryB));
        QVERIFY(QFile::exists(entryA));
        QCOMPARE(applyAutostart(false, exe, b), QString());   // none there: no error
        QVERIFY(QFile::exists(entryA));
        // The folder reached through a link is the same folder.
        QVERIFY(QFile::link(a, QDir(root()).filePath("link to a")));
        QCOMPARE(autostartEntryPath(exe, QDir(root()).filePath("link to a")), entryA);
    }

    void existingEntryIsKept()
    {
        const QString exe = "/opt/school/zvonok";
        QCOMPARE(applyAutostart(true, exe), QString());
        QFile f(autostartEntryPath(exe));
        QVERIFY(f.open(QIODevice::Append));
        f.write("X-Edited=true\n");
        f.close();
        QCOMPARE(applyAutostart(true, exe), QString());
        QVERIFY(readAll(autostartEntryPath(exe)).endsWith("X-Edited=true\n"));
    }

    // Earlier versions named the one entry after the program file. Left in place for this folder, it
    // would start the program a second time, or despite "off"; another folder's stays.
    void earlierEntry_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("thisFolder");   // the earlier entry starts the program on this folder
        QTest::newRow("this folder's, turned on") << true << true;
        QTest::newRow("this folder's, turned off") << false << true;
        QTest::newRow("another folder's, turned on") << true << false;
        QTest::newRow("another folder's, turned off") << false << false;
    }
    void earlierEntry()
    {
        QFETCH(bool, on);
        QFETCH(bool, thisFolder);
        const QString exe = "/usr/lib/zvonok/zvonok";
        const QString folder = QDir(root()).filePath("this"), other = QDir(root()).filePath("other");
        const QString earlier = autostartDir() + "/zvonok.desktop";
        QVERIFY(write(earlier, desktopEntry(exe, thisFolder ? folder : other).toUtf8()));

        QCOMPARE(applyAutostart(on, exe, folder), QString());
        QCOMPARE(QFile::exists(earlier), !thisFolder);
        QCOMPARE(QFile::exists(autostartEntryPath(exe, folder)), on);
    }

    void blockedFolderIsReported()
    {
        QFile block(QDir(home.path()).filePath("config"));
        QVERIFY(block.open(QIODevice::WriteOnly));   // a file where the config folder should be
        block.close();
        QVERIFY(!applyAutostart(true, "/opt/school/zvonok").isEmpty());
        QFile::remove(block.fileName());
    }
};

QTEST_GUILESS_MAIN(TstAutostart)
#include "tst_autostart.moc"
