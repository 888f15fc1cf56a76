// A signal given by hand played for real (run by tests/common/nullsink.sh): the sink's monitor is
// recorded, and the recording shows the signal's rounds and its silence after "Отбой".
#include "common/programfolder.h"
#include "common/sounds.h"
#include "day/schoolday.h"
#include "sound/players.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

using namespace zv;
using namespace zvtest;

namespace {

constexpr int kRate = 44100;
constexpr int kWindowMs = 50;
constexpr double kSignalHz = 990, kAllClearHz = 1320;
constexpr int kAmplitude = 12000;

// parec on the null sink's monitor: mono 16-bit samples at 44.1 kHz.
struct MonitorRecording {
    QProcess parec;
    QString path;
    qint64 firstSampleMs = 0;   // wall clock of the first sample

    explicit MonitorRecording(const QString &file) : path(file)
    {
        parec.setStandardOutputFile(path);
        parec.start("parec", {"-d", "nullsink.monitor", "--raw", "--format=s16le", "--rate=44100", "--channels=1",
                              "--latency-msec=10"});
    }
    ~MonitorRecording()
    {
        parec.kill();
        parec.waitForFinished(5000);
    }
    // Waits for the first samples; from then on they keep pace with the clock.
    bool waitForStart()
    {
        QElapsedTimer t;
        t.start();
        while (QFileInfo(path).size() == 0 && t.elapsed() < 5000)
            QTest::qWait(5);
        const qint64 bytes = QFileInfo(path).size();
        firstSampleMs = QDateTime::currentMSecsSinceEpoch() - bytes * 1000 / (2 * kRate);
        return bytes > 0;
    }
    // Stops and returns the level of `hz`, in % of a full test tone, for each 50 ms window.
    QList<double> stopAndLevels(double hz)
    {
        parec.terminate();
        parec.waitForFinished(5000);
        return levels(hz);
    }
    QList<double> levels(double hz) const
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray raw = f.readAll();
        const auto *x = reinterpret_cast<const qint16 *>(raw.constData());
        const int n = int(raw.size() / 2), window = kRate * kWindowMs / 1000;
        QList<double> out;
        for (int at = 0; at + window <= n; at += window)
            out << 100 * toneAmplitude(x + at, window, hz, kRate) / kAmplitude;
        return out;
    }
    // The window of the wall-clock moment `ms`.
    int windowAt(qint64 ms) const { return int((ms - firstSampleMs) / kWindowMs); }
};

struct SignalRig {
    ProgramFolder folder;
    SecondTimer::Clock clock = [] { return QDateTime::currentDateTime(); };
    SchoolDay day{folder.path(), clock, folder.file("zvonok")};
    Players players{folder.path(), clock};
    QStringList problems;
    QList<std::pair<QString, QString>> ends;   // each round's file and failure

    SignalRig()
    {
        day.alarm().setOutput(&players);
        QObject::connect(&players, &Players::alarmEnded, &day.alarm(), &AlarmSignal::soundEnded);
        QObject::connect(&players, &Players::alarmEnded, [this](const QString &f, const QString &why) { ends.append({f, why}); });
        QObject::connect(&day, &SchoolDay::problem, [this](const Problem &p) { problems << p.text; });
        QSignalSpy warm(&players, &Players::warmedUp);
        warm.wait(10000);
    }
};

// The starts of the bursts of a tone over `threshold` % in windows [from, to).
QList<int> bursts(const QList<double> &levels, int from, int to, double threshold)
{
    QList<int> starts;
    bool on = false;
    for (int i = qMax(0, from); i < qMin(to, int(levels.size())); ++i) {
        if (!on && levels[i] > threshold)
            starts << i;
        // Quiet again only well below the threshold, so one sound's ripple is no second burst.
        on = levels[i] > threshold || (on && levels[i] > threshold / 10);
    }
    return starts;
}

} // namespace

class TstAlarmSound : public QObject {
    Q_OBJECT
private slots:
    // Evacuation: its sound, a pause, its sound again, heard on the sink; within 0.5 s of "Отбой"
    // it is silent, and the all-clear sounds.
    void signalRepeatsAndFallsSilentAtAllClear()
    {
        SignalRig rig;
        writeTone(rig.folder.file("sound/alarm/evacuation.wav"), 1.5, kSignalHz);
        writeTone(rig.folder.file("sound/alarm/allclear.wav"), 0.6, kAllClearHz);
        MonitorRecording rec(QDir::temp().filePath(QString("zvonok-signal-%1.raw").arg(QCoreApplication::applicationPid())));
        QVERIFY2(rec.waitForStart(), "the recorder (parec) wrote nothing within 5 s");
        const qint64 startedMs = QDateTime::currentMSecsSinceEpoch();
        rig.day.alarm().start(AlarmKind::Evacuation);
        // Two rounds to their end, and the third under way.
        QTRY_VERIFY2_WITH_TIMEOUT(rig.ends.size() >= 2, "two rounds of the signal played to their end", 15000);
        QTRY_VERIFY2_WITH_TIMEOUT(rig.players.alarmPlayer()->playbackState() == QMediaPlayer::PlayingState
                                      && rig.players.alarmPlayer()->position() > 300,
                                  "the third round sounding", 5000);
        const qint64 allClearMs = QDateTime::currentMSecsSinceEpoch();
        rig.day.alarm().allClear();
        QTest::qWait(2500);
        const QList<double> allClear = rec.levels(kAllClearHz);
        const QList<double> signal = rec.stopAndLevels(kSignalHz);
        QFile::remove(rec.path);

        const int start = rec.windowAt(startedMs), cut = rec.windowAt(allClearMs), quiet = rec.windowAt(allClearMs + 500);
        QVERIFY2(cut < signal.size() && quiet < signal.size(), "the recording covers the all-clear");
        const QList<int> rounds = bursts(signal, start, cut + 1, 30);
        int silentAt = cut;
        while (silentAt < signal.size() && signal[silentAt] >= 2)
            ++silentAt;
        qInfo("%d rounds recorded before \"Отбой\"; the signal under 2 %% %d ms after it",
              int(rounds.size()), (silentAt - cut) * kWindowMs);
        QVERIFY2(rounds.size() >= 3, qPrintable(QString("the signal sounded %1 times before \"Отбой\"").arg(rounds.size())));
        for (int i = quiet; i < signal.size(); ++i)
            QVERIFY2(signal[i] < 2, qPrintable(QString("the signal at %1 % %2 ms after \"Отбой\"")
                                                   .arg(signal[i]).arg((i - cut) * kWindowMs)));
        QVERIFY2(!bursts(allClear, cut, allClear.size(), 30).isEmpty(), "the all-clear did not sound");
        QVERIFY2(rig.problems.isEmpty(), qPrintable(rig.problems.join('\n')));
        for (const auto &[file, why] : std::as_const(rig.ends))
            QVERIFY2(why.isEmpty(), qPrintable(file + ": " + why));
    }

    // A signal stops the break music at once, and a break's music still waiting does not start.
    void signalStopsTheBreakMusic()
    {
        SignalRig rig;
        writeTone(rig.folder.file("sound/alarm/attention.wav"), 0.5, kSignalHz);
        writeTone(rig.folder.file("music/tune.wav"), 20, 440);
        QStringList music;
        QObject::connect(&rig.players, &Players::musicPlaying, [&music](const QString &f) { music << f; });
        rig.players.setInputs({{}, [] { return true; }, [] { return true; }, [] { return 1000; }, [] { return 1000; }, {}});
        rig.players.buildPlaylist({rig.folder.file("music/tune.wav")});
        rig.players.enableMusic();
        rig.players.setMusicDelay(10);
        rig.players.startMusicDelay();
        QTRY_VERIFY2_WITH_TIMEOUT(rig.players.musicPlayer()->position() > 200, "the break music playing", 10000);
        rig.day.alarm().start(AlarmKind::Attention);
        QTRY_VERIFY2_WITH_TIMEOUT(rig.players.musicPlayer()->playbackState() == QMediaPlayer::StoppedState,
                                  "the music stopped by the signal", 1000);
        rig.day.alarm().allClear();

        // The next break's music waits 1.5 s; a signal given meanwhile keeps it off.
        music.clear();
        rig.players.setMusicDelay(1500);
        rig.players.startMusicDelay();
        rig.day.alarm().start(AlarmKind::Attention);
        QTest::qWait(3000);
        QCOMPARE(music, QStringList());
        QCOMPARE(rig.players.musicPlayer()->playbackState(), QMediaPlayer::StoppedState);
        rig.day.alarm().allClear();
    }

    // A signal whose file the player cannot play is told, and its rounds go on being tried.
    void unplayableSignalIsToldAndTriedAgain()
    {
        SignalRig rig;
        QDir().mkpath(rig.folder.file("sound/alarm"));
        QFile f(rig.folder.file("sound/alarm/lockdown.mp3"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        f.close();
        rig.day.alarm().start(AlarmKind::Lockdown);
        QTRY_VERIFY2_WITH_TIMEOUT(rig.ends.size() >= 2, "two rounds of the broken signal tried", 20000);
        for (const auto &[file, why] : std::as_const(rig.ends))
            QVERIFY2(!why.isEmpty(), qPrintable(file));
        QCOMPARE(rig.problems.size(), 1);
        QVERIFY2(rig.problems[0].contains("Укрыться в классах") && rig.problems[0].contains("не звучит"),
                 qPrintable(rig.problems[0]));
        QVERIFY(rig.day.alarm().running());
        rig.day.alarm().allClear();
    }
};

QTEST_MAIN(TstAlarmSound)
#include "tst_alarmsound.moc"
