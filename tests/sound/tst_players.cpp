// The real players on a real audio sink (run by tests/common/nullsink.sh).
#include "common/apprig.h"
#include "common/widgets.h"
#include "common/sounds.h"
#include "ui/about/aboutwindow.h"
#include "sound/players.h"
#include "ui/settings/soundcontrols.h"
#include "ui/strip/soundwarningview.h"
#include "core/voicefiles.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QElapsedTimer>
#include <QSystemTrayIcon>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QProcess>
#include <QScopeGuard>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>
#include <algorithm>

using namespace zv;
using namespace zvtest;

namespace {

struct SoundRig {
    ProgramFolder folder;
    QStringList schemes{"Основное"};   // the list, and the 1-based number of the scheme in use
    int schemeNumber = 1;
    QDateTime now{QDate(2026, 12, 14), QTime(8, 0, 0)};
    SoundChoice choice;
    bool music = true;
    bool announce = true;   // "Оповещение"
    int volume = 700;
    // The clock stands at `now` unless `running`: then it runs on from `now` in real time.
    bool running = false;
    QElapsedTimer sinceNow;
    QList<QDateTime> bellTimes;   // the clock when each bell was handed to the player
    QStringList errors;
    std::unique_ptr<Players> players;
    QStringList bellSources, musicSources;   // what each player was given to play, in order
    int bellEnds = 0;

    SoundRig()
    {
        players = std::make_unique<Players>(folder.path(), [this] { return clock(); });
        copyShippedSounds(folder.path());
        choice.programDir = folder.path();
        for (int i = 0; i < 3; ++i) {
            choice.kinds[i].voices = listFilesUnder(folder.file(QString("sound/1/") + bellName(kBells[i])));
            choice.kinds[i].chosen = true;
            choice.kinds[i].picked = 0;
            choice.kinds[i].pickedText = lastPathPart(choice.kinds[i].voices.value(0));
        }
        players->setInputs({[this] {
                                SoundChoice c = choice;
                                c.schemeNumber = schemeNumber;
                                c.schemeCount = schemes.size();
                                return c;
                            },
                            [this] { return announce; }, [this] { return music; }, [this] { return volume; }, [] { return 600; },
                            [this] { return schemes.value(schemeNumber - 1); }});
        players->setErrorSink([this](const QString &e) { errors << e; });
        players->enableMusic();
        QObject::connect(players.get(), &Players::bellPlaying, [this](const QString &f) {
            bellSources << f;
            bellTimes << clock();
        });
        QObject::connect(players.get(), &Players::bellEnded, [this] { ++bellEnds; });
        QObject::connect(players.get(), &Players::musicPlaying,
                         [this](const QString &f) { musicSources << QFileInfo(f).fileName(); });
    }
    QDateTime clock() const { return running ? now.addMSecs(sinceNow.elapsed()) : now; }
    void runClock()
    {
        running = true;
        sinceNow.start();
    }
    // Plays one bell and waits for the player's end-of-media report.
    void ring(Bell kind)
    {
        const int ends = bellEnds;
        players->playBell(kind);
        QTRY_VERIFY_WITH_TIMEOUT(bellEnds > ends, 15000);
    }
    QString journal() const
    {
        QFile f(Journal(folder.path()).fileFor(now));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    void tracks(const QStringList &names)
    {
        QStringList files;
        for (const QString &n : names) {
            writeTone(folder.file("music/" + n), 0.6, 300 + 100 * files.size());
            files << folder.file("music/" + n);
        }
        players->buildPlaylist(listFilesUnder(folder.file("music")));
        players->enableMusic();
        players->setMusicDelay(10);
    }
};

// Tells the test's sound server (tests/common/nullsink.sh) what to do; true when it did.
bool pactl(const QStringList &args)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start("pactl", args);
    return p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The shipped voices, one scheme and "Выбранное" for the lesson start, with the settings
// window's sound controls: what a preview needs.
struct PreviewRig {
    AppRig app;
    std::unique_ptr<Players> players;
    SoundControls *controls = nullptr;
    PreviewRig()
    {
        copyShippedSounds(app.folder.path());
        app.folder.scheme("Основное", {"8:00-8:45"});
        app.folder.list({"Основное"});
        QStringList lines = localSettings();
        lines[12] = "2";
        app.settings(lines);
        players = std::make_unique<Players>(app.folder.path(), [this] { return app.now; });
        app.windows.setPlayers(players.get());
        controls = app.settingsWindow->soundControls();
        app.start();
    }
};
// The lines of the players' log category while it lives; every message still reaches QtTest.
class SoundLog {
public:
    SoundLog() { previous_ = qInstallMessageHandler(&SoundLog::handle); }
    ~SoundLog() { qInstallMessageHandler(previous_); lines_.clear(); }
    // The lines of `type` that contain every one of `parts`.
    static QStringList lines(QtMsgType type, const QStringList &parts)
    {
        QStringList found;
        for (const auto &[t, text] : lines_)
            if (t == type && std::all_of(parts.begin(), parts.end(), [&](const QString &p) { return text.contains(p); }))
                found << text;
        return found;
    }
    static QString all()
    {
        QStringList texts;
        for (const auto &line : lines_)
            texts << line.second;
        return texts.join('\n');
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (QLatin1String(context.category) == QLatin1String("zv.sound"))
            lines_.append({type, text});
        previous_(type, context, text);
    }
    static inline QtMessageHandler previous_ = nullptr;
    static inline QList<std::pair<QtMsgType, QString>> lines_;
};
} // namespace

class TstPlayers : public QObject {
    Q_OBJECT
private slots:
    void eachKindPlaysToItsEnd_data()
    {
        QTest::addColumn<bool>("voice");
        QTest::addColumn<Bell>("kind");
        QTest::addColumn<QString>("file");
        QTest::newRow("voice begin") << true << Bell::Begin << "sound/1/begin/Начало урока.mp3";
        QTest::newRow("voice break") << true << Bell::Break << "sound/1/peremena/Перемена.mp3";
        QTest::newRow("voice end") << true << Bell::End << "sound/1/end/Уроки окончены.mp3";
        QTest::newRow("bell begin") << false << Bell::Begin << "sound/2/begin.mp3";
        QTest::newRow("bell break") << false << Bell::Break << "sound/2/peremena.mp3";
        QTest::newRow("bell end") << false << Bell::End << "sound/2/end.mp3";
    }
    void eachKindPlaysToItsEnd()
    {
        QFETCH(bool, voice);
        QFETCH(Bell, kind);
        QFETCH(QString, file);
        SoundRig rig;
        rig.choice.voice = voice;
        rig.ring(kind);
        QCOMPARE(rig.bellSources, QStringList{rig.folder.file(file)});
        QCOMPARE(rig.players->bellPlayer()->audioOutput()->volume(), 0.7f);
        QTRY_COMPARE(rig.players->bellPlayer()->source(), QUrl());   // closed after each bell
        const QString line = QString("2026-12-14 08:00:00\tОсновное\t%1\t%2\tзвучит\t").arg(bellName(kind), rig.folder.file(file));
        // On failure, what the journal said after each file name: the whole lines are too long for QtTest.
        QStringList outcomes;
        for (const QString &l : rig.journal().split("\r\n", Qt::SkipEmptyParts))
            outcomes << l.section('\t', 4);
        QVERIFY2(QRegularExpression("^" + QRegularExpression::escape(line) + "-?\\d+ мс\r\n$").match(rig.journal()).hasMatch(),
                 qPrintable("journal outcomes: " + outcomes.join(" | ")));
        QCOMPARE(rig.errors, QStringList());
    }

    // A pupil at the tray: "Подать звонок" again and again, in any rhythm. The player could stall
    // for good, and the scheduled bells after it were silent and missing from the journal; or the
    // program froze for good: a press that stopped or reopened the player in the midst of its start
    // could deadlock GStreamer (Qt 6.4). After a hundred presses the next scheduled bell rings at its
    // second and is journalled.
    void handBellBurstThenTheScheduledBellRings()
    {
        SoundRig rig;
        rig.runClock();
        QSignalSpy warmed(rig.players.get(), &Players::warmedUp);
        QVERIFY(warmed.wait(10000));
        // Gaps between presses, ms, in turn: before a voice starts, as it starts, in its middle.
        const int gaps[] = {700, 130, 0, 300, 50, 400};
        for (int i = 0; i < 100; ++i) {
            rig.players->ringByHand(kBells[i % 3]);
            QTest::qWait(gaps[i % 6]);
        }
        // Told each second from 4 s before, as the engine tells it, and rung at its second.
        const QDateTime due = QDateTime::fromSecsSinceEpoch(rig.clock().toSecsSinceEpoch() + 6);
        for (QDateTime at = due.addSecs(-4); at < due; at = at.addSecs(1)) {
            QTRY_VERIFY_WITH_TIMEOUT(rig.clock() >= at, 5000);
            rig.players->lookAhead(UpcomingBell{Bell::Begin, due});
        }
        QTRY_VERIFY_WITH_TIMEOUT(rig.clock() >= due, 5000);
        rig.players->playBell(Bell::Begin);
        const QString start = due.toString("yyyy-MM-dd HH:mm:ss") + "\tОсновное\tbegin\t";
        const auto line = [&] {
            const QStringList lines = rig.journal().split("\r\n", Qt::SkipEmptyParts);
            return lines.isEmpty() || !lines.last().startsWith(start) ? QString() : lines.last();
        };
        QTRY_VERIFY2_WITH_TIMEOUT(!line().isEmpty(), qPrintable("no journal line for the bell at " + due.toString()), 10000);
        const QRegularExpressionMatch m = QRegularExpression("\tзвучит\t(-?\\d+) мс$").match(line());
        QVERIFY2(m.hasMatch(), qPrintable(line()));
        QVERIFY2(qAbs(m.captured(1).toInt()) < 1000, qPrintable(line()));
    }

    // A sink that stops taking sound (here suspended) in the midst of a bell: the player stood
    // still without a word, and every later bell was lost with it. After Players::kStallMs without
    // progress the player is replaced, a second journal line says the bell broke off, and the next
    // bell rings.
    void stalledPlayerIsReplaced()
    {
        SoundRig rig;
        rig.choice.voice = false;
        QSignalSpy warmed(rig.players.get(), &Players::warmedUp);
        QVERIFY(warmed.wait(10000));
        const QString bell = rig.folder.file("sound/2/begin.mp3");
        writeTone(bell, 20, 700);
        rig.players->playBell(Bell::Begin);
        QTRY_VERIFY_WITH_TIMEOUT(rig.journal().contains("\tbegin\t" + bell + "\tзвучит\t"), 10000);

        QVERIFY(pactl({"suspend-sink", "nullsink", "1"}));
        const auto resume = qScopeGuard([] { pactl({"suspend-sink", "nullsink", "0"}); });
        QTRY_VERIFY2_WITH_TIMEOUT(rig.journal().endsWith("\tbegin\t" + bell + "\tпрерван: плеер не отвечал 3 с\t-\r\n"),
                                  qPrintable(rig.journal()), Players::kStallMs + 5000);
        QCOMPARE(rig.errors.size(), 1);
        QVERIFY2(rig.errors.first().startsWith("Звонок прерван: " + bell), qPrintable(rig.errors.first()));

        QVERIFY(pactl({"suspend-sink", "nullsink", "0"}));
        rig.now = rig.now.addSecs(60);
        rig.ring(Bell::Break);
        QVERIFY2(rig.journal().contains("08:01:00\tОсновное\tperemena\t" + rig.folder.file("sound/2/peremena.mp3") + "\tзвучит\t"),
                 qPrintable(rig.journal()));
    }

    void randomVoiceFromAFolderOfThree()
    {
        SoundRig rig;
        QDir(rig.folder.file("sound/1/peremena")).removeRecursively();
        QStringList files;
        for (int i = 0; i < 3; ++i) {
            files << rig.folder.file(QString("sound/1/peremena/%1.wav").arg(i));
            writeTone(files.last(), 0.3, 500 + 200 * i);
        }
        rig.choice.kinds[1] = {false, true, 0, "0.wav", files};
        for (int i = 0; i < 5; ++i)
            rig.ring(Bell::Break);
        QCOMPARE(rig.bellSources.size(), 5);
        for (const QString &f : rig.bellSources)
            QVERIFY2(files.contains(f), qPrintable(f));
    }

    void breakVoiceInsteadOfEndUnlessLastScheme()
    {
        SoundRig rig;
        rig.schemes = {"Первая", "Вторая"};
        rig.choice.breakInstead = true;
        rig.schemeNumber = 1;
        rig.ring(Bell::End);
        rig.schemeNumber = 2;
        rig.ring(Bell::End);
        rig.choice.voice = false;
        rig.schemeNumber = 1;
        rig.ring(Bell::End);
        QCOMPARE(rig.bellSources, QStringList({rig.folder.file("sound/1/peremena/Перемена.mp3"),
                                               rig.folder.file("sound/1/end/Уроки окончены.mp3"),
                                               rig.folder.file("sound/2/end.mp3")}));
    }

    // A missing or broken file is told without waiting for anyone, and the next bell rings.
    void badFilesAreSkippedAndTheNextBellRings_data()
    {
        QTest::addColumn<QByteArray>("content");   // empty: the file is missing
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not a sound") << QByteArray("this is not an mp3 file at all").repeated(50);
    }
    void badFilesAreSkippedAndTheNextBellRings()
    {
        QFETCH(QByteArray, content);
        SoundRig rig;
        rig.choice.voice = false;
        const QString bell = rig.folder.file("sound/2/begin.mp3");
        QFile::remove(bell);
        if (!content.isEmpty()) {
            QFile f(bell);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        QSignalSpy failed(rig.players.get(), &Players::bellFailed);
        rig.players->playBell(Bell::Begin);
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
        QCOMPARE(failed.first().first().toString(), bell);
        QTRY_COMPARE(rig.errors.size(), 1);
        QVERIFY(rig.errors.first().contains(bell));
        QVERIFY(rig.journal().contains("\tbegin\t" + bell + "\tне звучит: "));
        rig.now = rig.now.addSecs(2700);
        rig.ring(Bell::Break);
        QCOMPARE(rig.bellSources.last(), rig.folder.file("sound/2/peremena.mp3"));
        QCOMPARE(failed.size(), 1);
        QVERIFY(rig.journal().contains("08:45:00\tОсновное\tperemena\t" + rig.folder.file("sound/2/peremena.mp3") + "\tзвучит"));
    }

    // After a first bell shows the player's onset delay, later bells start that much early.
    void bellsStartEarlyByTheMeasuredDelay()
    {
        SoundRig rig;
        rig.choice.voice = false;
        QCOMPARE(rig.players->leadMs(), 0);
        rig.ring(Bell::Begin);
        QVERIFY(rig.players->leadMs() > 0);

        QFile bad(rig.folder.file("sound/2/peremena.mp3"));
        QVERIFY(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
        bad.write(QByteArray("garbage").repeated(300));
        bad.close();
        QSignalSpy failed(rig.players.get(), &Players::bellFailed);
        const QDateTime t1 = rig.now.addSecs(60);
        rig.now = t1.addSecs(-1);
        rig.players->prepare(Bell::Break, t1);
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 5000);   // failed while starting early
        rig.now = t1;
        rig.players->playBell(Bell::Break);
        QVERIFY(rig.journal().contains("08:01:00\tОсновное\tperemena\t" + bad.fileName() + "\tне звучит: "));
        QCOMPARE(rig.errors.size(), 1);

        const QDateTime t2 = rig.now.addSecs(60);
        rig.now = t2.addSecs(-1);
        const int ends = rig.bellEnds;
        rig.players->prepare(Bell::Begin, t2);
        // The broken bell was handed to the player too; this one starts before its second.
        QTRY_COMPARE_WITH_TIMEOUT(rig.bellSources.size(), 3, 5000);
        rig.now = t2;
        rig.players->playBell(Bell::Begin);
        QTRY_VERIFY_WITH_TIMEOUT(rig.bellEnds > ends, 15000);
        QCOMPARE(rig.bellSources.size(), 3);
        QCOMPARE(rig.bellSources.last(), rig.folder.file("sound/2/begin.mp3"));
        QVERIFY(rig.journal().contains("08:02:00\tОсновное\tbegin\t" + rig.folder.file("sound/2/begin.mp3") + "\tзвучит\t"));
        QCOMPARE(failed.size(), 1);
    }

    // Whoever looks after the computer reads in the log what became of each bell: heard at which
    // onset, or why not, and that the failed player was replaced.
    void soundLogSaysWhatBecameOfEachBell()
    {
        SoundLog log;
        SoundRig rig;
        rig.choice.voice = false;
        rig.ring(Bell::Begin);
        const QString good = rig.folder.file("sound/2/begin.mp3");
        const QStringList heard = SoundLog::lines(QtInfoMsg, {"bell begin " + good + " - звучит - onset", " ms"});
        QVERIFY2(heard.size() == 1, qPrintable(SoundLog::all()));

        const QString bad = rig.folder.file("sound/2/peremena.mp3");
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("garbage").repeated(300));
        f.close();
        QSignalSpy failed(rig.players.get(), &Players::bellFailed);
        rig.now = rig.now.addSecs(60);
        rig.players->playBell(Bell::Break);
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
        const QString why = failed.first().last().toString();
        QVERIFY2(SoundLog::lines(QtWarningMsg, {"bell player failed, replaced by a fresh one: " + bad}).size() == 1,
                 qPrintable(SoundLog::all()));
        QVERIFY2(SoundLog::lines(QtWarningMsg, {"bell did not sound: " + bad + " - " + why}).size() == 1, qPrintable(SoundLog::all()));
    }

    void emptyVoiceFolderIsSilentAndJournalled()
    {
        SoundRig rig;
        rig.choice.kinds[0] = {};
        rig.choice.kinds[0].random = true;
        rig.players->playBell(Bell::Begin);
        QTest::qWait(300);
        QCOMPARE(rig.bellSources, QStringList());
        QVERIFY(rig.journal().contains("\tbegin\t-\tнет файла"));
    }

    void playlistPlaysInTurnAndResumesAfterACut()
    {
        SoundRig rig;
        QSignalSpy fadesIn(rig.players.get(), &Players::musicFadingIn);
        rig.tracks({"1.wav", "2.wav", "3.wav"});
        rig.players->startMusicDelay();
        QTRY_COMPARE_WITH_TIMEOUT(rig.musicSources.size(), 4, 15000);
        QCOMPARE(rig.musicSources, QStringList({"1.wav", "2.wav", "3.wav", "1.wav"}));
        QTRY_COMPARE_WITH_TIMEOUT(rig.musicSources.size(), 5, 5000);   // now track 2
        rig.players->stopMusic();
        // Stopping starts nothing, not even after the stopped track's length.
        QTest::qWait(1500);
        QCOMPARE(rig.musicSources.size(), 5);
        QCOMPARE(rig.players->musicPlayer()->playbackState(), QMediaPlayer::StoppedState);
        rig.players->startMusicDelay();
        QTRY_COMPARE_WITH_TIMEOUT(rig.musicSources.size(), 6, 5000);
        QCOMPARE(rig.musicSources.last(), QString("3.wav"));
        QTRY_COMPARE_WITH_TIMEOUT(fadesIn.size(), 2, 5000);
        rig.now = rig.now.addSecs(2);   // past the fade-in
        QTRY_COMPARE(rig.players->musicPlayer()->audioOutput()->volume(), 0.6f);
        rig.players->stopMusic();
        // Music switched off: the next break stays quiet.
        rig.music = false;
        rig.players->startMusicDelay();
        QTest::qWait(500);
        QCOMPARE(rig.musicSources.size(), 6);
        QCOMPARE(rig.errors, QStringList());
    }

    // "Подать звонок" → "Перемена" with "Оповещение" off: the break sound plays now, cuts the music
    // and is journalled as given by hand; "Остановить звук" then silences what plays at once.
    void bellByHandAndSilenceAtOnce()
    {
        SoundRig rig;
        rig.announce = false;
        rig.choice.voice = false;
        rig.tracks({"1.wav"});
        writeTone(rig.folder.file("music/1.wav"), 30, 400);
        rig.players->startMusicDelay();
        QTRY_COMPARE_WITH_TIMEOUT(rig.players->musicPlayer()->playbackState(), QMediaPlayer::PlayingState, 5000);
        QTRY_VERIFY(!rig.players->warming());

        rig.players->ringByHand(Bell::Break);
        QCOMPARE(rig.players->musicPlayer()->playbackState(), QMediaPlayer::StoppedState);
        QTRY_COMPARE_WITH_TIMEOUT(rig.bellSources, QStringList{rig.folder.file("sound/2/peremena.mp3")}, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.journal().isEmpty(), 5000);
        const QString line = QString("2026-12-14 08:00:00\tОсновное\tperemena\t%1\tзвучит; подан вручную\t")
                                 .arg(rig.folder.file("sound/2/peremena.mp3"));
        // On failure, what the journal said after each file name: the whole lines are too long for QtTest.
        QStringList outcomes;
        for (const QString &l : rig.journal().split("\r\n", Qt::SkipEmptyParts))
            outcomes << l.section('\t', 4);
        QVERIFY2(QRegularExpression("^" + QRegularExpression::escape(line) + "-?\\d+ мс\r\n$").match(rig.journal()).hasMatch(),
                 qPrintable("journal outcomes: " + outcomes.join(" | ")));

        // Stopping a long voice: the player at rest at once, no end of media.
        const QString longVoice = rig.folder.file("sound/1/begin/long.wav");
        writeTone(longVoice, 30, 500);
        rig.choice.voice = true;
        rig.choice.kinds[0] = {true, false, 0, "long.wav", {longVoice}};
        rig.players->ringByHand(Bell::Begin);
        QTRY_COMPARE_WITH_TIMEOUT(rig.bellSources.size(), 2, 5000);
        QCOMPARE(rig.bellSources.last(), longVoice);
        QTRY_COMPARE_WITH_TIMEOUT(rig.journal().count("подан вручную"), 2, 5000);
        const int ends = rig.bellEnds;
        rig.players->stopSound();
        QCOMPARE(rig.players->bellPlayer()->playbackState(), QMediaPlayer::StoppedState);
        QTest::qWait(3000);
        QCOMPARE(rig.bellEnds, ends);

        // Stopping the music, also while it waits its 10 s after a break bell.
        rig.players->startMusicDelay();
        QTRY_COMPARE_WITH_TIMEOUT(rig.players->musicPlayer()->playbackState(), QMediaPlayer::PlayingState, 5000);
        const int tracksPlayed = int(rig.musicSources.size());
        rig.players->stopSound();
        QCOMPARE(rig.players->musicPlayer()->playbackState(), QMediaPlayer::StoppedState);
        rig.players->startMusicDelay();
        rig.players->stopSound();
        QTest::qWait(500);
        QCOMPARE(rig.musicSources.size(), tracksPlayed);
        // The next break plays again.
        rig.players->startMusicDelay();
        QTRY_COMPARE_WITH_TIMEOUT(rig.musicSources.size(), tracksPlayed + 1, 5000);
        QCOMPARE(rig.errors, QStringList());
    }

    // The music rises from silence over its first second of sound, on the program's clock.
    void musicFadesIn()
    {
        SoundRig rig;
        rig.tracks({"1.wav"});
        writeTone(rig.folder.file("music/1.wav"), 30, 400);
        QSignalSpy fadesIn(rig.players.get(), &Players::musicFadingIn);
        rig.players->startMusicDelay();
        // The ramp starts from the first sound, not from the slower first start of the player.
        QTRY_COMPARE_WITH_TIMEOUT(fadesIn.size(), 1, 5000);
        QCOMPARE(rig.players->musicPlayer()->audioOutput()->volume(), 0.0f);
        rig.now = rig.now.addMSecs(500);
        QTRY_COMPARE(rig.players->musicPlayer()->audioOutput()->volume(), 0.3f);
        rig.now = rig.now.addMSecs(5000);
        QTRY_COMPARE(rig.players->musicPlayer()->audioOutput()->volume(), 0.6f);
    }

    // A player prerolls a file's first moment when it opens it and again when it stops, at the
    // volume of then; that moment sounds first on the next start, before the fade-in.
    void musicPlayerIsSilentWhenItOpensOrStops()
    {
        SoundRig rig;
        rig.tracks({"1.wav"});
        writeTone(rig.folder.file("music/1.wav"), 30, 400);
        const QMediaPlayer *music = rig.players->musicPlayer();
        QList<float> atStop, atOpen;
        connect(music, &QMediaPlayer::playbackStateChanged, this, [&](QMediaPlayer::PlaybackState st) {
            if (st == QMediaPlayer::StoppedState)
                atStop.append(music->audioOutput()->volume());
        });
        connect(music, &QMediaPlayer::sourceChanged, this, [&](const QUrl &url) {
            if (!url.isEmpty())
                atOpen.append(music->audioOutput()->volume());
        });
        QSignalSpy fadesIn(rig.players.get(), &Players::musicFadingIn);
        for (int brk = 0; brk < 2; ++brk) {
            rig.players->startMusicDelay();
            QTRY_COMPARE_WITH_TIMEOUT(fadesIn.size(), brk + 1, 5000);
            rig.now = rig.now.addSecs(5);   // the fade-in is over
            QTRY_COMPARE(music->audioOutput()->volume(), 0.6f);
            rig.players->stopMusic();
            QCOMPARE(atStop.size(), brk + 1);
        }
        QCOMPARE(atStop, QList<float>({0.0f, 0.0f}));
        // The second break replays the file without opening it again.
        QCOMPARE(atOpen, QList<float>({0.0f}));
    }

    void unplayableTrackSkipsToTheNext()
    {
        SoundRig rig;
        rig.tracks({"1.wav", "3.wav"});
        QFile bad(rig.folder.file("music/2.mp3"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write(QByteArray("garbage").repeated(200));
        bad.close();
        rig.players->buildPlaylist(listFilesUnder(rig.folder.file("music")));
        rig.players->enableMusic();
        rig.players->startMusicDelay();
        QTRY_COMPARE_WITH_TIMEOUT(rig.musicSources.size(), 4, 15000);
        QCOMPARE(rig.musicSources.filter(".wav"), QStringList({"1.wav", "3.wav", "1.wav"}));
        QCOMPARE(rig.errors.size(), 1);   // told once a break
        rig.players->stopMusic();
    }

    void musicStopsAfterARoundOfFailures()
    {
        SoundRig rig;
        for (const char *n : {"a.mp3", "b.mp3"}) {
            QFile f(rig.folder.file(QString("music/") + n));
            QDir().mkpath(rig.folder.file("music"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("garbage").repeated(200));
        }
        QDir().mkpath(rig.folder.file("music/folder.mp3"));   // listed as a folder, not a track
        rig.players->buildPlaylist(listFilesUnder(rig.folder.file("music")));
        QCOMPARE(rig.players->playlist().trackCount, 2);
        rig.players->enableMusic();
        rig.players->setMusicDelay(10);
        rig.players->startMusicDelay();
        QTRY_COMPARE_WITH_TIMEOUT(rig.errors.size(), 2, 10000);
        QVERIFY(rig.errors.last().contains("не играет"));
        QTest::qWait(1000);
        QCOMPARE(rig.errors.size(), 2);
        QCOMPARE(rig.players->playlist().currentTrack, 1);   // one round, then quiet
    }

    void volumeBarsActAtOnce()
    {
        AppRig app;
        app.folder.scheme("Основное", {"8:00-8:45"});
        app.folder.list({"Основное"});
        app.settings(localSettings());
        Players players(app.folder.path(), [&] { return app.now; });
        app.windows.setPlayers(&players);
        SoundControls &controls = *app.settingsWindow->soundControls();
        app.day.setSound(&players);
        app.start();
        app.ui.bellVolumeBar->setValue(1000);
        QCOMPARE(app.ui.bellVolumeLabel->text(), QString("Оповещение - 100"));
        QCOMPARE(players.bellPlayer()->audioOutput()->volume(), 1.0f);
        app.ui.bellVolumeBar->setValue(5);
        QCOMPARE(app.ui.bellVolumeLabel->text(), QString("Оповещение - 0"));
        QCOMPARE(players.bellPlayer()->audioOutput()->volume(), 0.005f);
        app.ui.musicVolumeBar->setValue(370);
        QCOMPARE(app.ui.musicVolumeLabel->text(), QString("Музыка - 37"));
        QCOMPARE(players.musicPlayer()->audioOutput()->volume(), 0.37f);
    }

    // With "Звонок" the kinds' ▶ stay on screen and play the bells; the voice pickers rest.
    void bellModePreviewPlaysTheBell()
    {
        PreviewRig rig;
        AppRig &app = rig.app;
        QTest::mouseClick(app.ui.bellModeButton, Qt::LeftButton);
        QVERIFY(app.ui.soundGroup->isVisibleTo(app.settingsWindow));
        QVERIFY(app.ui.breakPreviewButton->isEnabled());
        QVERIFY(!app.ui.breakVoicePicker->isEnabled() && !app.ui.breakChosenButton->isEnabled());
        QTest::mouseClick(app.ui.breakPreviewButton, Qt::LeftButton);
        QCOMPARE(rig.controls->previewPlayer()->source().toLocalFile(), app.folder.file("sound/2/peremena.mp3"));
        QTRY_VERIFY_WITH_TIMEOUT(app.ui.breakPreviewButton->isEnabled(), 15000);
        QVERIFY(!app.ui.breakVoicePicker->isEnabled());
        // Back to "Голос": the pickers as the voice modes say.
        QTest::mouseClick(app.ui.voiceModeButton, Qt::LeftButton);
        QVERIFY(app.ui.breakChosenButton->isEnabled());
        QCOMPARE(app.ui.beginVoicePicker->isEnabled(), app.ui.beginChosenButton->isChecked());
    }

    // ▶ for the break music: the first track at the music volume, stopped by a second press or
    // after 15 s, well before the track ends.
    void musicPreviewPlaysTheFirstTrack()
    {
        AppRig app;
        app.folder.scheme("Основное", {"8:00-8:45"});
        app.folder.list({"Основное"});
        app.settings(localSettings());
        writeTone(app.folder.file("music/a.wav"), 40, 400);
        writeTone(app.folder.file("music/b.wav"), 40, 500);
        Players players(app.folder.path(), [&] { return app.now; });
        app.windows.setPlayers(&players);
        SoundControls &controls = *app.settingsWindow->soundControls();
        app.start();
        app.ui.musicVolumeBar->setValue(450);
        QToolButton *play = zvtest::control<QToolButton>(app.settingsWindow, "Прослушать музыку");
        QCOMPARE(play->accessibleName(), QString("Прослушать музыку"));
        QVERIFY(play->isEnabled());

        QTest::mouseClick(play, Qt::LeftButton);
        QCOMPARE(controls.musicPreview()->source().toLocalFile(), app.folder.file("music/a.wav"));
        QTRY_COMPARE_WITH_TIMEOUT(controls.musicPreview()->playbackState(), QMediaPlayer::PlayingState, 5000);
        QCOMPARE(controls.musicPreview()->audioOutput()->volume(), 0.45f);
        app.ui.musicVolumeBar->setValue(800);   // set by ear while it plays
        QCOMPARE(controls.musicPreview()->audioOutput()->volume(), 0.8f);
        QVERIFY(play->isChecked());
        QTest::mouseClick(play, Qt::LeftButton);
        QCOMPARE(controls.musicPreview()->playbackState(), QMediaPlayer::StoppedState);
        QVERIFY(!play->isChecked());

        QTest::mouseClick(play, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(controls.musicPreview()->playbackState(), QMediaPlayer::PlayingState, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(controls.musicPreview()->playbackState(), QMediaPlayer::StoppedState, 30000);
        QVERIFY(!play->isChecked());
        // The break music itself was never touched.
        QCOMPARE(players.musicPlayer()->playbackState(), QMediaPlayer::StoppedState);
    }

    void stopSoundStopsThePreviews()
    {
        AppRig app;
        copyShippedSounds(app.folder.path());
        app.folder.scheme("Основное", {"8:00-8:45"});
        app.folder.list({"Основное"});
        QStringList lines = localSettings();
        lines[12] = "2";   // "Случайное" lesson-start voice
        app.settings(lines);
        writeTone(app.folder.file("music/a.wav"), 40, 400);
        Players players(app.folder.path(), [&] { return app.now; });
        app.windows.setPlayers(&players);
        SoundControls &controls = *app.settingsWindow->soundControls();
        app.start();
        QTest::mouseClick(zvtest::control<QToolButton>(app.settingsWindow, "Прослушать музыку"), Qt::LeftButton);
        QTest::mouseClick(app.ui.beginPreviewButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(controls.musicPreview()->playbackState(), QMediaPlayer::PlayingState, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(controls.previewPlayer()->playbackState(), QMediaPlayer::PlayingState, 5000);
        players.stopSound();
        QCOMPARE(controls.musicPreview()->playbackState(), QMediaPlayer::StoppedState);
        QCOMPARE(controls.previewPlayer()->playbackState(), QMediaPlayer::StoppedState);
        QVERIFY(!zvtest::control<QToolButton>(app.settingsWindow, "Прослушать музыку")->isChecked());
        QVERIFY(app.ui.beginPreviewButton->isEnabled());   // ready for the next ▶
    }

    void previewDisablesPickersUntilItEnds()
    {
        PreviewRig rig;
        AppRig &app = rig.app;
        SoundControls &controls = *rig.controls;
        QVERIFY(app.ui.beginPreviewButton->isEnabled());
        app.ui.beginVoicePicker->setCurrentIndex(app.ui.beginVoicePicker->findText("Урок начинается.mp3"));
        QSignalSpy status(controls.previewPlayer(), &QMediaPlayer::mediaStatusChanged);
        QTest::mouseClick(app.ui.beginPreviewButton, Qt::LeftButton);
        QCOMPARE(controls.previewPlayer()->source().toLocalFile(), app.folder.file("sound/1/begin/Урок начинается.mp3"));
        for (QWidget *w : {static_cast<QWidget *>(app.ui.beginPreviewButton), static_cast<QWidget *>(app.ui.beginVoicePicker),
                           static_cast<QWidget *>(app.ui.endVoicePicker)})
            QVERIFY(!w->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(app.ui.beginVoicePicker->isEnabled(), 15000);
        QVERIFY(status.contains({QVariant::fromValue(QMediaPlayer::EndOfMedia)}));
        // All six come back, even under "Случайное".
        QVERIFY(app.ui.endVoicePicker->isEnabled() && app.ui.endPreviewButton->isEnabled());
    }

    // The first bell after start-up had no measured delay to start early by: it sounded ~200 ms
    // late. The player is warmed up silently at once and learns its delay.
    void warmUpIsSilentAndTheFirstBellStartsEarly()
    {
        SoundRig rig;
        rig.choice.voice = false;
        QSignalSpy warmed(rig.players.get(), &Players::warmedUp);
        QTRY_VERIFY(rig.players->warming());
        QVERIFY(rig.players->bellPlayer()->audioOutput()->isMuted());
        QVERIFY(warmed.wait(10000));
        QVERIFY(rig.players->leadMs() > 0);
        QVERIFY(!rig.players->bellPlayer()->audioOutput()->isMuted());
        QCOMPARE(rig.bellSources, QStringList());
        QCOMPARE(rig.journal(), QString());

        rig.runClock();
        const QDateTime due = rig.now.addSecs(2);
        rig.players->prepare(Bell::Begin, due);
        QTRY_COMPARE_WITH_TIMEOUT(rig.bellSources.size(), 1, 5000);
        QVERIFY(rig.bellTimes.first() < due);
        QTRY_VERIFY(rig.clock() >= due);
        const int ends = rig.bellEnds;
        rig.players->playBell(Bell::Begin);
        QTRY_VERIFY_WITH_TIMEOUT(rig.bellEnds > ends, 15000);
        const QRegularExpressionMatch m = QRegularExpression("08:00:02\tОсновное\tbegin\t[^\t]+\tзвучит\t(-?\\d+) мс\r\n$").match(rig.journal());
        QVERIFY2(m.hasMatch(), qPrintable(rig.journal()));
        QVERIFY2(qAbs(m.captured(1).toInt()) < 1000, qPrintable(m.captured(1)));
        QCOMPARE(rig.errors, QStringList());
    }

    // When the clocks go back (TZ=Europe/Berlin: 03:00 CEST to 02:00 CET on 25 October 2026), a
    // bell of the repeated hour rings on its first pass only. The players looked ahead on their
    // own and started it early on the second pass too, where the engine never rang it.
    void repeatedHourStartsItsBellEarlyOnce()
    {
        QVERIFY2(QDateTime(QDate(2026, 7, 5), QTime(12, 0)).offsetFromUtc() == 7200
                     && QDateTime(QDate(2026, 12, 5), QTime(12, 0)).offsetFromUtc() == 3600,
                 "runs with TZ=Europe/Berlin");
        SoundRig rig;
        rig.choice.voice = false;
        QSignalSpy warmed(rig.players.get(), &Players::warmedUp);
        QVERIFY(warmed.wait(10000));
        QVERIFY(rig.players->leadMs() > 0);
        rig.folder.scheme("Ночь", {"2:15-2:40"});
        rig.schemes = {"Ночь"};
        RingingScheme night;
        night.inUse = true;
        night.caption = "Ночь";
        QVERIFY(loadBellTable(night.bellTable, rig.folder.file("local/Ночь.ini")).loaded);

        // The engine and its tick, wired as the school day wires them.
        BellEngine engine(night, {});
        engine.setSound(rig.players.get());
        SecondTimer timer([&] { return rig.clock(); });
        connect(&timer, &SecondTimer::timeout, this, [&](const QDateTime &now) {
            rig.players->lookAhead(engine.tick(now, {true, false}).upcoming);
        });
        // From `from` in real time until the clock reaches `until` (seconds since the epoch).
        const auto runFrom = [&](qint64 from, qint64 until) {
            rig.now = QDateTime::fromSecsSinceEpoch(from);
            rig.runClock();
            timer.setEnabled(true);
            QTRY_VERIFY_WITH_TIMEOUT(rig.clock().toSecsSinceEpoch() >= until, 15000);
            timer.setEnabled(false);
        };

        const qint64 firstPass = QDateTime(QDate(2026, 10, 25), QTime(1, 0)).toSecsSinceEpoch() + 3600;
        const qint64 secondPass = firstPass + 3600;
        QCOMPARE(QDateTime::fromSecsSinceEpoch(secondPass).time(), QTime(2, 0));
        const qint64 bell = firstPass + 15 * 60;   // 2:15 CEST
        runFrom(bell - 3, bell + 1);
        QCOMPARE(rig.bellSources.size(), 1);
        QVERIFY(rig.bellTimes.first().toMSecsSinceEpoch() < bell * 1000);   // started early
        QTRY_VERIFY_WITH_TIMEOUT(rig.bellEnds > 0, 15000);

        runFrom(bell + 3600 - 3, bell + 3600 + 2);   // 2:14:57 to 2:15:02 CET
        QCOMPARE(rig.bellSources.size(), 1);
        const QStringList entries = rig.journal().split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(entries.size(), 1);
        QVERIFY2(entries.first().startsWith("2026-10-25 02:15:00\tНочь\tbegin\t" + rig.folder.file("sound/2/begin.mp3") + "\tзвучит\t"),
                 qPrintable(entries.first()));
        QCOMPARE(rig.errors, QStringList());
    }

    // A bell due while the warm-up plays cuts it short and is heard, not muted.
    void bellDuringTheWarmUpIsHeard()
    {
        SoundRig rig;
        rig.choice.voice = false;
        QTRY_VERIFY(rig.players->warming());
        rig.players->playBell(Bell::Begin);
        QVERIFY(!rig.players->warming());
        // Once the warm-up's start is over: it is not stopped in the midst of it.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.players->bellPlayer()->audioOutput()->isMuted(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(rig.bellEnds > 0, 15000);
        QCOMPARE(rig.bellSources, QStringList{rig.folder.file("sound/2/begin.mp3")});
        QVERIFY2(rig.journal().contains("\tbegin\t" + rig.folder.file("sound/2/begin.mp3") + "\tзвучит\t"), qPrintable(rig.journal()));
    }

    // A fresh install plays at volume 0: the journal said "звучит" for bells nobody heard.
    void bellAtVolumeZeroIsJournalledInaudible()
    {
        SoundRig rig;
        rig.choice.voice = false;
        rig.volume = 0;
        rig.ring(Bell::Begin);
        QVERIFY2(rig.journal().contains("\tbegin\t" + rig.folder.file("sound/2/begin.mp3") + "\tне слышно: громкость оповещения 0\t"),
                 qPrintable(rig.journal()));
        QVERIFY(!rig.journal().contains("\tзвучит"));
    }

    // A voice file gone at bell time gave silence; the kind's bell rings instead.
    void missingVoiceRingsTheBellInstead_data()
    {
        QTest::addColumn<bool>("prepared");
        QTest::newRow("chosen at its second") << false;
        QTest::newRow("prepared ahead") << true;
    }
    void missingVoiceRingsTheBellInstead()
    {
        QFETCH(bool, prepared);
        SoundRig rig;
        const QString voice = rig.folder.file("sound/1/peremena/Перемена.mp3");
        QVERIFY(rig.choice.kinds[1].voices.contains(voice));
        QVERIFY(QFile::remove(voice));
        if (prepared)
            rig.players->prepare(Bell::Break, rig.now);
        rig.ring(Bell::Break);
        const QString bell = rig.folder.file("sound/2/peremena.mp3");
        QCOMPARE(rig.bellSources, QStringList{bell});
        QVERIFY2(rig.journal().contains("\tperemena\t" + bell + "\tзвучит; звонок вместо голоса " + voice + ": файл не найден\t"),
                 qPrintable(rig.journal()));
        QCOMPARE(rig.errors, QStringList());
    }

    // Ten thousand broken break tracks were all tried in one break and held up the next bell.
    void brokenTracksRestAfterAShortRunAndTheBellRings()
    {
        SoundRig rig;
        rig.choice.voice = false;
        for (int i = 0; i < 40; ++i) {
            QDir().mkpath(rig.folder.file("music"));
            QFile f(rig.folder.file(QString("music/%1.mp3").arg(i, 2, 10, QChar('0'))));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("not a sound ").repeated(100));
        }
        rig.players->buildPlaylist(listFilesUnder(rig.folder.file("music")));
        rig.players->enableMusic();
        rig.players->setMusicDelay(10);
        rig.players->startMusicDelay();
        QTRY_VERIFY_WITH_TIMEOUT(!rig.errors.filter("не играет").isEmpty(), 20000);
        QTest::qWait(1000);
        QCOMPARE(rig.players->playlist().currentTrack, MusicPlaylist::kFailuresInARow - 1);
        QCOMPARE(rig.errors.size(), 2);   // one skipped track, then the rest
        rig.now = rig.now.addSecs(60);
        rig.ring(Bell::Begin);
        QCOMPARE(rig.bellSources, QStringList{rig.folder.file("sound/2/begin.mp3")});
        QVERIFY(rig.journal().contains("08:01:00\tОсновное\tbegin\t" + rig.folder.file("sound/2/begin.mp3") + "\tзвучит\t"));
    }

    // With "Оповещение" ticked at volume 0 the window and the tray say the bells are not heard.
    void inaudibleVolumeIsShownBesideTheBarAndInTheTray()
    {
        AppRig app;
        app.folder.scheme("Основное", {"8:00-8:45"});
        app.folder.list({"Основное"});
        Players players(app.folder.path(), [&] { return app.now; });
        app.windows.setPlayers(&players);
        app.start();   // a first start: setting.ini is written with both volumes 0
        const QString note = "Громкость оповещения 0: звонков не слышно. Поднимите громкость.";
        QLabel *label = app.settingsWindow->findChild<QLabel *>("inaudibleNote");
        QCOMPARE(app.ui.bellVolumeBar->value(), 0);
        QVERIFY(label->isHidden());
        QCOMPARE(app.stripUi.trayIcon->toolTip(), QString("Кварелла"));
        QTest::mouseClick(app.ui.announceCheck, Qt::LeftButton);
        QVERIFY(app.ui.announceCheck->isChecked());
        QVERIFY(!label->isHidden());
        QCOMPARE(label->text(), note);
        QCOMPARE(label->accessibleName(), note);
        QCOMPARE(label->parentWidget(), app.ui.volumeGroup);
        QVERIFY2(app.ui.volumeGroup->layout()->indexOf(label) >= 0, "the note has a place of its own in the volume group");
        QCOMPARE(app.stripUi.trayIcon->toolTip(), "Кварелла\n" + note);
        app.ui.bellVolumeBar->setValue(500);
        QVERIFY(label->isHidden());
        QCOMPARE(app.stripUi.trayIcon->toolTip(), QString("Кварелла"));
        app.ui.bellVolumeBar->setValue(0);
        QVERIFY(!label->isHidden());
        QTest::mouseClick(app.ui.announceCheck, Qt::LeftButton);
        QVERIFY(label->isHidden());
        QCOMPARE(app.stripUi.trayIcon->toolTip(), QString("Кварелла"));
    }

    // Previewing a missing voice showed nothing at all.
    void previewOfAnUnplayableVoiceSaysSo_data()
    {
        QTest::addColumn<QByteArray>("content");   // empty: the file is gone
        QTest::addColumn<QString>("why");
        QTest::newRow("missing") << QByteArray() << "файл не найден";
        QTest::newRow("not a sound") << QByteArray("not a sound ").repeated(100) << "";
    }
    void previewOfAnUnplayableVoiceSaysSo()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, why);
        PreviewRig rig;
        AppRig &app = rig.app;
        SoundControls &controls = *rig.controls;
        app.ui.beginVoicePicker->setCurrentIndex(app.ui.beginVoicePicker->findText("Урок начинается.mp3"));
        const QString file = app.folder.file("sound/1/begin/Урок начинается.mp3");
        QVERIFY(QFile::remove(file));
        if (!content.isEmpty()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        QTest::mouseClick(app.ui.beginPreviewButton, Qt::LeftButton);
        const auto boxShown = [] {
            const QWidgetList all = QApplication::topLevelWidgets();
            return std::any_of(all.begin(), all.end(), [](QWidget *w) { return qobject_cast<QMessageBox *>(w) && w->isVisible(); });
        };
        QTRY_VERIFY_WITH_TIMEOUT(boxShown(), 10000);
        const QStringList shown = app.messages();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().contains(file) && shown.first().contains(why), qPrintable(shown.first()));
        QTRY_VERIFY(app.ui.beginVoicePicker->isEnabled() && app.ui.beginPreviewButton->isEnabled());
    }

    // No sound output: the sound server without a sink, then with only its stand-in for a computer
    // without a card. Bells played into nothing were journalled "звучит" and nothing was shown; now
    // each bell says why nobody heard it, the tray and "О программе" say so, and all comes back with
    // a sink. The players follow the output the system chooses.
    void bellsWithoutASoundOutput()
    {
        PreviewRig rig;
        AppRig &app = rig.app;
        Players &players = *rig.players;
        SoundWarningView view(*app.strip);
        connect(&players, &Players::soundOutputChanged, &view, &SoundWarningView::showOutput);
        view.showOutput(players.soundOutput());
        QTRY_VERIFY_WITH_TIMEOUT(players.leadMs() > 0, 10000);   // warmed up: bells can start early
        QCOMPARE(players.soundOutput(), QString("Null Output"));
        QCOMPARE(app.stripUi.trayIcon->toolTip(), QString("Кварелла"));
        QCOMPARE(app.stripUi.trayMenu->actions().first(), view.menuLine());
        QVERIFY(!view.menuLine()->isVisible());
        QSignalSpy outputs(&players, &Players::soundOutputChanged);

        // The tests after this one play on the null sink again.
        const auto restore = qScopeGuard([&] {
            pactl({"unload-module", "module-null-sink"});
            pactl({"load-module", "module-null-sink", "sink_name=nullsink"});
            pactl({"set-default-sink", "nullsink"});
        });
        const int checkMs = Players::kOutputCheckMs + 3000;
        const auto lines = [&] {
            QFile f(Journal(app.folder.path()).fileFor(app.now));
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts) : QStringList();
        };
        // Rings `kind` now and waits for its journal line.
        QString line;
        const auto ring = [&](Bell kind) {
            const int before = int(lines().size());
            players.playBell(kind);
            QTRY_VERIFY_WITH_TIMEOUT(lines().size() > before, 15000);
            line = lines().last();
        };
        const QString note = "Нет звукового устройства: звонков не слышно.";
        const auto noOutputShown = [&] {
            QCOMPARE(app.stripUi.trayIcon->toolTip(), "Кварелла\n" + note);
            QCOMPARE(app.stripUi.trayMenu->actions().first(), view.menuLine());
            QVERIFY(view.menuLine()->isVisible());
            QCOMPARE(view.menuLine()->text(), note);
        };
        const auto aboutSays = [&](const QString &text) {
            app.stripUi.aboutAction->trigger();
            QLabel *shown = zvtest::control<QLabel>(app.windows.aboutWindow(), "Звуковое устройство");
            QVERIFY(shown);
            QCOMPARE(shown->text(), text);
            app.windows.aboutWindow()->close();
        };

        // The sink goes while a long bell plays: its line said "звучит", a second one says it broke off.
        const QStringList beginSounds = listFilesUnder(app.folder.file("sound/1/begin")) << app.folder.file("sound/2/begin.mp3");
        for (const QString &file : beginSounds)
            writeTone(file, 20, 700);
        app.now = app.now.addSecs(60);
        players.ringByHand(Bell::Begin);
        QTRY_VERIFY_WITH_TIMEOUT(lines().size() == 1 && lines().last().contains("\tзвучит; подан вручную\t"), 10000);
        QVERIFY(pactl({"unload-module", "module-null-sink"}));
        QTRY_VERIFY_WITH_TIMEOUT(lines().size() == 2, 10000);
        QVERIFY2(lines().last().startsWith(lines().first().section('\t', 0, 3) + "\tпрерван: "), qPrintable(lines().last()));
        app.closeMessages();

        // No sink at all: a bell fails at once.
        QTRY_COMPARE_WITH_TIMEOUT(outputs.size(), 1, checkMs);
        QCOMPARE(outputs.first().first().toString(), QString());
        QCOMPARE(players.soundOutput(), QString());
        noOutputShown();
        aboutSays("нет: звонков не слышно");
        ring(Bell::Begin);
        QVERIFY2(line.contains("\tbegin\t") && line.contains("\tне слышно: нет звукового устройства\t"), qPrintable(line));
        QCOMPARE(app.messages(), QStringList());   // the tray says it; no message a bell

        // The sound server's stand-in plays, to nowhere; here the bell starts early, as the
        // engine's look-ahead starts it.
        QVERIFY(pactl({"load-module", "module-always-sink"}));
        const auto dummyListed = [] {
            const QList<QAudioDevice> all = QMediaDevices::audioOutputs();
            return std::any_of(all.begin(), all.end(), [](const QAudioDevice &d) { return d.id() == "auto_null"; });
        };
        QTRY_VERIFY_WITH_TIMEOUT(dummyListed(), checkMs);
        players.checkSoundOutput();
        QCOMPARE(players.soundOutput(), QString());
        QCOMPARE(outputs.size(), 1);
        noOutputShown();
        const QDateTime due = app.now.addSecs(60);
        app.now = due.addSecs(-1);
        players.prepare(Bell::Break, due);
        QTRY_VERIFY_WITH_TIMEOUT(players.bellPlayer()->playbackState() == QMediaPlayer::PlayingState, 5000);
        app.now = due;
        ring(Bell::Break);
        QVERIFY2(line.contains("\tperemena\t") && line.contains("\tне слышно: нет звукового устройства\t"), qPrintable(line));

        // A sink again.
        QVERIFY(pactl({"load-module", "module-null-sink", "sink_name=nullsink"}));
        QTRY_COMPARE_WITH_TIMEOUT(players.soundOutput(), QString("Null Output"), checkMs);
        QCOMPARE(outputs.size(), 2);
        QCOMPARE(app.stripUi.trayIcon->toolTip(), QString("Кварелла"));
        QVERIFY(!view.menuLine()->isVisible());
        app.now = app.now.addSecs(60);
        ring(Bell::End);
        QVERIFY2(line.contains("\tend\t") && line.contains("\tзвучит\t"), qPrintable(line));

        // Another output chosen: both players move to it.
        QVERIFY(pactl({"load-module", "module-null-sink", "sink_name=speakers", "sink_properties=device.description=Колонки"}));
        QVERIFY(pactl({"set-default-sink", "speakers"}));
        QTRY_COMPARE_WITH_TIMEOUT(players.soundOutput(), QString("Колонки"), checkMs);
        QCOMPARE(players.bellPlayer()->audioOutput()->device().id(), QByteArray("speakers"));
        QCOMPARE(players.musicPlayer()->audioOutput()->device().id(), QByteArray("speakers"));
        aboutSays("Колонки");
        QCOMPARE(rig.app.messages(), QStringList());
    }
};

QTEST_MAIN(TstPlayers)
#include "tst_players.moc"
