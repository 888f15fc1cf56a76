// Listing the voice and music folders.
#include "core/voicefiles.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace zv;

class TstVoiceFiles : public QObject {
    Q_OBJECT
    static void touch(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

private slots:
    void listsEveryFileInNameOrder()
    {
        QTemporaryDir dir;
        touch(dir.filePath("b.mp3"));
        touch(dir.filePath("a/z.mp3"));
        touch(dir.filePath("c.wav"));
        QCOMPARE(listFilesUnder(dir.path()),
                 QStringList({dir.filePath("a/z.mp3"), dir.filePath("b.mp3"), dir.filePath("c.wav")}));
        QCOMPARE(listFilesUnder(dir.filePath("missing")), QStringList());
        QCOMPARE(lastPathPart("C:\\x\\y.mp3"), QString("y.mp3"));
        QCOMPARE(lastPathPart("/x/y.mp3"), QString("y.mp3"));
    }

    // Two links to "." made the listing recurse exponentially.
    void linksIntoFoldersAreListedOnce()
    {
        QTemporaryDir dir;
        touch(dir.filePath("voice.mp3"));
        touch(dir.filePath("sub/deep.mp3"));
        QVERIFY(QFile::link(".", dir.filePath("loop1")));
        QVERIFY(QFile::link(".", dir.filePath("loop2")));
        QVERIFY(QFile::link("..", dir.filePath("sub/up")));
        QElapsedTimer t;
        t.start();
        int idles = 0;
        const QStringList files = listFilesUnder(dir.path(), {}, [&] { ++idles; });
        QVERIFY(t.elapsed() < 5000);
        QCOMPARE(files, QStringList({dir.filePath("sub/deep.mp3"), dir.filePath("voice.mp3")}));
    }

    // A link to "/" in a voice folder drew "voices" from /etc; links within the program folder
    // still work.
    void linksAreFollowedOnlyWithinTheProgramFolder()
    {
        QTemporaryDir program;
        const QString voices = program.filePath("sound/1/begin");
        touch(voices + "/own.mp3");
        touch(program.filePath("sound/2/begin.mp3"));
        touch(program.filePath("shared/voices/common.mp3"));
        QTemporaryDir outside;
        touch(outside.filePath("stranger.mp3"));
        QVERIFY(QFile::link("/", voices + "/root"));
        QVERIFY(QFile::link("/etc/hostname", voices + "/hostname.mp3"));
        QVERIFY(QFile::link(outside.path(), voices + "/elsewhere"));
        QVERIFY(QFile::link(outside.filePath("stranger.mp3"), voices + "/stranger.mp3"));
        QVERIFY(QFile::link("../../2/begin.mp3", voices + "/bell.mp3"));
        QVERIFY(QFile::link(program.filePath("shared/voices"), voices + "/shared"));
        QCOMPARE(listFilesUnder(voices, program.path()),
                 QStringList({voices + "/bell.mp3", voices + "/own.mp3", voices + "/shared/common.mp3"}));
        // Without a folder to stay within, the listed folder is the bound.
        QCOMPARE(listFilesUnder(voices), QStringList({voices + "/own.mp3"}));
        // A voice folder that is itself a link out of the program folder lists nothing.
        QDir(program.filePath("sound/1/end")).removeRecursively();
        QVERIFY(QFile::link(outside.path(), program.filePath("sound/1/end")));
        QCOMPARE(listFilesUnder(program.filePath("sound/1/end"), program.path()), QStringList());
    }

    void depthAndCountAreBounded()
    {
        QTemporaryDir dir;
        QString deep = dir.path();
        for (int i = 0; i <= kListMaxDepth + 2; ++i) {
            deep += "/d";
            touch(deep + "/f" + QString::number(i));
        }
        const QStringList files = listFilesUnder(dir.path());
        QCOMPARE(files.size(), kListMaxDepth);   // folders 1..16 deep are entered
        for (int i = 0; i < kListMaxFiles + 5; ++i)
            touch(dir.filePath(QString("many/%1").arg(i)));
        int idles = 0;
        QCOMPARE(listFilesUnder(dir.filePath("many"), {}, [&] { ++idles; }).size(), kListMaxFiles);
        QVERIFY(idles > 0);   // the caller's windows get their turn during a long listing
    }
};

QTEST_GUILESS_MAIN(TstVoiceFiles)
#include "tst_voicefiles.moc"
