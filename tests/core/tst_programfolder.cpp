/*
 * Checks how a user's folder is filled from a shipped one and how a lock keeps a second copy out
 * of it. init() writes a small shipped tree under a temporary directory before each test and
 * cleanup() deletes it, so no test sees another's files. The tests call seedProgramFolder() or
 * FolderLock on real directories, then compare the whole tree and the bytes of chosen files. Both
 * calls answer with a text that is empty on success and otherwise says what went wrong.
 */
#include "core/programfolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace zv;

// Seeding a user's program folder from the files shipped beside the executable.
class TstProgramFolder : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    QString shipped;
    QString folder;

    // A failed open marks the test as failed but returns from this helper only; the test itself
    // runs on.
    static void put(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray read(const QString &path)
    {
        // The marker keeps a missing file apart from an empty one and shows up readably in a
        // failed comparison.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Every file and folder under `root`, relative, sorted, folders ending in "/".
    static QStringList tree(const QString &root)
    {
        QStringList names;
        // Hidden entries are listed too, so a leftover such as ".music.partial" would break the
        // comparison.
        QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo e(it.next());
            names << QDir(root).relativeFilePath(e.filePath()) + (e.isDir() ? "/" : "");
        }
        // The iterator promises no order, so expected lists have to be written in sorted order.
        names.sort();
        return names;
    }

private slots:
    void init()
    {
        shipped = tmp.filePath("opt");
        // Only named here, not created: on a first start the seeding has to make the parents as
        // well.
        folder = tmp.filePath("home/.local/share/zvonok");
        put(shipped + "/sound/1/begin/voice.mp3", "voice");
        put(shipped + "/sound/2/begin.mp3", "bell");
        put(shipped + "/music/tune1.mp3", "tune1");
        put(shipped + "/music/more/tune2.mp3", "tune2");
    }
    // This removes the temporary directory itself too; the next init() brings it back through
    // mkpath in put().
    void cleanup() { QDir(tmp.path()).removeRecursively(); }

    void firstStartCopiesSoundsAndMusic()
    {
        QCOMPARE(seedProgramFolder(folder, shipped), QString());
        QCOMPARE(tree(folder), QStringList({"local/", "music/", "music/more/", "music/more/tune2.mp3", "music/tune1.mp3",
                                            "server/", "sound/", "sound/1/", "sound/1/begin/", "sound/1/begin/voice.mp3",
                                            "sound/2/", "sound/2/begin.mp3"}));
        QCOMPARE(read(folder + "/sound/2/begin.mp3"), QByteArray("bell"));
        QCOMPARE(read(folder + "/music/more/tune2.mp3"), QByteArray("tune2"));
        // A second start changes nothing.
        QCOMPARE(seedProgramFolder(folder, shipped), QString());
        // Eight folders and four files, as in the list above.
        QCOMPARE(tree(folder).size(), 12);
    }

    // What a person put into the folder (or took out of it) stays; only absent parts are seeded.
    void existingPartsAreKept_data()
    {
        QTest::addColumn<QString>("ownFile");
        QTest::addColumn<QStringList>("expected");
        // Both lists are already sorted, and the rows join them in places where the whole stays
        // sorted, since expected is not sorted again.
        const QStringList sound{"sound/", "sound/1/", "sound/1/begin/", "sound/1/begin/voice.mp3", "sound/2/",
                                "sound/2/begin.mp3"};
        const QStringList music{"music/", "music/more/", "music/more/tune2.mp3", "music/tune1.mp3"};
        // The unit of seeding is the top folder: one file of one's own in sound/ keeps sound/1
        // from being added, while the absent music/ is copied whole.
        QTest::newRow("own bell") << "sound/2/begin.mp3"
                                  << QStringList{"local/"} + music + QStringList{"server/", "sound/", "sound/2/", "sound/2/begin.mp3"};
        QTest::newRow("own tune, shipped ones deleted") << "music/tune1.mp3"
                                  << QStringList{"local/", "music/", "music/tune1.mp3", "server/"} + sound;
        // A file in local/ holds back neither music/ nor sound/.
        QTest::newRow("own scheme") << "local/spisok.ini"
                                  << QStringList{"local/", "local/spisok.ini"} + music + QStringList{"server/"} + sound;
    }
    void existingPartsAreKept()
    {
        QFETCH(QString, ownFile);
        QFETCH(QStringList, expected);
        put(folder + "/" + ownFile, "mine");
        QCOMPARE(seedProgramFolder(folder, shipped), QString());
        QCOMPARE(tree(folder), expected);
        QCOMPARE(read(folder + "/" + ownFile), QByteArray("mine"));
    }

    void interruptedCopyIsRedone()
    {
        // There is a partial folder but no music/, so music still counts as absent. The copy
        // starts afresh: tune1.mp3 must read "tune1", not the "tu" left here.
        put(folder + "/.music.partial/tune1.mp3", "tu");   // cut short by a full disk
        QCOMPARE(seedProgramFolder(folder, shipped), QString());
        QVERIFY(!QFileInfo::exists(folder + "/.music.partial"));
        QCOMPARE(read(folder + "/music/tune1.mp3"), QByteArray("tune1"));
        QCOMPARE(read(folder + "/music/more/tune2.mp3"), QByteArray("tune2"));
    }

    void theExecutablesOwnFolderIsLeftAlone()
    {
        // With the same folder as source and target nothing is copied; only the two empty folders
        // are added. Sorting again puts "local/" and "server/" where tree() will list them.
        QStringList expected = tree(shipped) + QStringList{"local/", "server/"};
        expected.sort();
        QCOMPARE(seedProgramFolder(shipped, shipped), QString());
        QCOMPARE(tree(shipped), expected);
    }

    void blockedFolderIsReported()
    {
        // put() makes the parents and then a plain file at the folder's own path, so the folder
        // cannot be created. The file must survive the attempt.
        put(folder, "a file where the folder should be");
        const QString err = seedProgramFolder(folder, shipped);
        QVERIFY2(err.contains(QDir::toNativeSeparators(folder)), qPrintable(err));
        QCOMPARE(read(folder), QByteArray("a file where the folder should be"));
    }

    // A second copy on a folder in use is told which folder and who holds it; other folders stay free.
    void aFolderRunsOneCopy()
    {
        const QString other = tmp.filePath("other");
        // init() only names the folder, so it is made here before a lock is taken in it.
        QVERIFY(QDir().mkpath(folder) && QDir().mkpath(other));
        {
            FolderLock first(folder);
            QCOMPARE(first.take(), QString());
            // The refused lock is a temporary that dies with this statement while the first still
            // holds the folder. Both belong to this process, so the holder named in the message is
            // the test's own process id.
            const QString refused = FolderLock(folder).take();
            QVERIFY2(refused.contains(folder), qPrintable(refused));
            QVERIFY2(refused.contains(QString::number(QCoreApplication::applicationPid())), qPrintable(refused));
            QCOMPARE(FolderLock(other).take(), QString());
        }
        QCOMPARE(FolderLock(folder).take(), QString());   // free again once the first copy has ended
    }
};

QTEST_GUILESS_MAIN(TstProgramFolder)
#include "tst_programfolder.moc"
