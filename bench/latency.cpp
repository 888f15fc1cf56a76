// Bell latency: from the wall-clock second a bell is due to its first audible sample on the
// PulseAudio sink, for bells opened ahead of time and for bells opened at their second.
// Run with bench/latency.sh (it starts a null sink); prints medians and 99th percentiles.
// With --first it plays only the first bell after its own start-up: a voice announcement a few
// seconds after the players are made, as when the program starts shortly before a bell.
#include "core/bellengine.h"
#include "sound/players.h"
#include "core/voicefiles.h"
#include "common/tone.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

using namespace zv;

namespace {
constexpr int kRate = 44100;

qint64 wallUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void writeTone(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(zvtest::toneWav(0.5, 880, kRate, 16000));
}

struct Stats {
    QList<double> v;
    QString text() const
    {
        if (v.isEmpty())
            return "no data";
        QList<double> s = v;
        std::sort(s.begin(), s.end());
        const auto at = [&](double q) { return s[qMin(int(s.size()) - 1, int(std::ceil(q * s.size())) - 1)]; };
        return QString("median %1 ms, p99 %2 ms, min %3, max %4 (n=%5)")
            .arg(at(0.5), 0, 'f', 1).arg(at(0.99), 0, 'f', 1).arg(s.first(), 0, 'f', 1).arg(s.last(), 0, 'f', 1).arg(s.size());
    }
};

// The sink's monitor, timestamped as its samples arrive: `onset` is the first loud sample after
// `due` less half a second.
struct Monitor {
    QProcess rec;
    qint64 due = 0;           // wall-clock µs of the bell due now, 0 when none is awaited
    qint64 onset = -1;
    QByteArray carry;

    bool start()
    {
        rec.start("parec", {"-d", "nullsink.monitor", "--raw", "--format=s16le", "--rate=44100", "--channels=1", "--latency-msec=5"});
        if (!rec.waitForStarted())
            return false;
        QObject::connect(&rec, &QProcess::readyReadStandardOutput, [this] {
            const qint64 arrived = wallUs();
            QByteArray data = carry + rec.readAllStandardOutput();
            const int n = int(data.size() / 2);
            carry = data.mid(n * 2);
            for (int i = 0; i < n; ++i) {
                const int x = qFromLittleEndian<qint16>(data.constData() + 2 * i);
                if (due && onset < 0 && std::abs(x) > 1000) {
                    const qint64 t = arrived - qint64(n - i) * 1000000 / kRate;
                    if (t > due - 500000)
                        onset = t;
                }
            }
        });
        return true;
    }
    ~Monitor()
    {
        rec.kill();
        rec.waitForFinished();
    }
};

QDateTime wholeSecond(const QDateTime &t)
{
    QDateTime s = t;
    s.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return s;
}

// One voice announcement, the first sound of this process, 5 s after the players are made.
int firstBell(const QString &resources)
{
    QTemporaryDir dir;
    const QString voice = dir.filePath("sound/1/begin/Начало урока.mp3");
    QDir().mkpath(QFileInfo(voice).path());
    if (!QFile::copy(resources + "/sound/1/begin/Начало урока.mp3", voice)) {
        std::fprintf(stderr, "no shipped voice in %s\n", qPrintable(resources));
        return 1;
    }
    Monitor monitor;
    if (!monitor.start()) {
        std::fprintf(stderr, "parec did not start\n");
        return 1;
    }
    // The recorder's own start-up is not the program's.
    QThread::msleep(500);

    SoundChoice choice;
    choice.programDir = dir.path();
    choice.kinds[0] = {true, false, 0, QFileInfo(voice).fileName(), {voice}};
    Players players(dir.path(), [] { return QDateTime::currentDateTime(); });
    players.setInputs({[&] { return choice; }, [] { return true; }, [] { return false; }, [] { return 1000; }, [] { return 0; }});
    players.setErrorSink([](const QString &e) { std::fprintf(stderr, "%s\n", qPrintable(e)); });
    qint64 reportedAt = -1, reportedPos = -1;
    QObject::connect(&players, &Players::bellStarted, [&] {
        reportedAt = wallUs();
        reportedPos = players.bellPlayer()->position();
    });

    const QDateTime next = wholeSecond(QDateTime::currentDateTime().addSecs(5));
    monitor.due = next.toMSecsSinceEpoch() * 1000;
    SecondTimer tick([] { return QDateTime::currentDateTime(); });
    QEventLoop loop;
    QObject::connect(&tick, &SecondTimer::timeout, &loop, [&](const QDateTime &now) {
        const QDateTime sec = wholeSecond(now);
        if (sec.secsTo(next) == BellEngine::kUpcomingSeconds)
            players.prepare(Bell::Begin, next);
        if (sec == next)
            players.playBell(Bell::Begin);
        if (sec == next.addSecs(3))
            loop.quit();
    });
    tick.setEnabled(true);
    loop.exec();
    // What the player itself says: its first position report, less the position it reported.
    const double said = reportedAt > 0 ? (reportedAt - reportedPos * 1000 - monitor.due) / 1000.0 : NAN;
    std::printf("first bell after start-up: audible %+.1f ms, by the player's report %+.1f ms, head start %d ms\n",
                monitor.onset > 0 ? (monitor.onset - monitor.due) / 1000.0 : NAN, said, players.leadMs());
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 2 && QString(argv[1]) == "--first")
        return firstBell(argv[2]);
    const int bells = argc > 1 ? QString(argv[1]).toInt() : 30;
    const QString resources = argc > 2 ? QString(argv[2]) : QString();

    QTemporaryDir dir;
    writeTone(dir.filePath("tone/sound/2/begin.mp3"));   // a WAV under the bell's name: onset at its first sample
    struct Mode {
        const char *name;
        QString programDir;
        bool prepare;
        bool brokenMusic = false;   // break music of unplayable files failing around each bell
        bool levelling = false;     // "Выравнивать громкость", its music folder measured meanwhile
    };
    QList<Mode> modes{{"tone, started ahead", dir.filePath("tone"), true}, {"tone, started at the second", dir.filePath("tone"), false}};
    // 300 files that are not sounds, under music/ beside the tone bell.
    QStringList brokenTracks;
    for (int i = 0; i < 300; ++i) {
        brokenTracks << dir.filePath(QString("tone/music/%1.mp3").arg(i, 3, 10, QChar('0')));
        QDir().mkpath(QFileInfo(brokenTracks.last()).path());
        QFile f(brokenTracks.last());
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray("not a sound ").repeated(100));
    }
    modes << Mode{"tone, started ahead, 300 broken break tracks tried from 5 s before", dir.filePath("tone"), true, true};
    // Levelling on: the bell plays at its gain, and three 3-minute tracks are measured in the
    // background; the bell's look-ahead holds the measuring back as the program's does.
    writeTone(dir.filePath("levelled/sound/2/begin.mp3"));
    for (int i = 0; i < 3; ++i) {
        QFile f(dir.filePath(QString("levelled/music/%1.wav").arg(i)));
        QDir().mkpath(QFileInfo(f).path());
        f.open(QIODevice::WriteOnly);
        f.write(zvtest::toneWav(180, 300 + 100 * i, kRate, 8000));
    }
    modes << Mode{"tone, started ahead, levelling on, music measured meanwhile", dir.filePath("levelled"), true, false, true};
    if (!resources.isEmpty()) {
        // A copy, so the bench's journal stays in its own folder.
        QDir().mkpath(dir.filePath("mp3/sound/2"));
        QFile::copy(resources + "/sound/2/begin.mp3", dir.filePath("mp3/sound/2/begin.mp3"));
        modes << Mode{"shipped sound/2/begin.mp3, started ahead", dir.filePath("mp3"), true};
    }

    Monitor monitor;
    if (!monitor.start()) {
        std::fprintf(stderr, "parec did not start\n");
        return 1;
    }
    qint64 &due = monitor.due;
    qint64 &onset = monitor.onset;

    SecondTimer tick([] { return QDateTime::currentDateTime(); });
    for (const Mode &mode : modes) {
        SoundChoice choice;
        choice.programDir = mode.programDir;
        choice.voice = false;
        Players players(mode.programDir, [] { return QDateTime::currentDateTime(); });
        players.setInputs({[&] { return choice; }, [] { return true; }, [&] { return mode.brokenMusic; }, [] { return 1000; },
                           [] { return 0; }, [] { return QString(); }, [&] { return mode.levelling; }});
        players.setErrorSink([](const QString &) {});
        if (mode.brokenMusic) {
            players.buildPlaylist(brokenTracks);
            players.enableMusic();
            players.setMusicDelay(10);
        }
        Stats audible, playing, started;
        qint64 playingAt = -1, startedAt = -1;
        QObject::connect(&players, &Players::bellPlaying, [&] { playingAt = wallUs(); });
        QObject::connect(&players, &Players::bellStarted, [&] { startedAt = wallUs(); });

        QDateTime next = QDateTime::currentDateTime().addSecs(BellEngine::kUpcomingSeconds + 2);
        next.setTime(QTime(next.time().hour(), next.time().minute(), next.time().second()));
        int done = 0;
        QEventLoop loop;
        QObject::connect(&tick, &SecondTimer::timeout, &loop, [&](const QDateTime &now) {
            QDateTime sec = now;
            sec.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
            if (mode.brokenMusic && sec.secsTo(next) == 5)
                players.startMusicDelay();
            if (sec.secsTo(next) == BellEngine::kUpcomingSeconds) {
                due = next.toMSecsSinceEpoch() * 1000;
                onset = playingAt = startedAt = -1;
                if (mode.levelling)
                    players.lookAhead(UpcomingBell{Bell::Begin, next});
                else if (mode.prepare)
                    players.prepare(Bell::Begin, next);

            }
            if (sec == next)
                players.playBell(Bell::Begin);
            if (sec == next.addSecs(2)) {
                if (onset > 0)
                    audible.v << (onset - due) / 1000.0;
                if (playingAt > 0)
                    playing.v << (playingAt - due) / 1000.0;
                if (startedAt > 0)
                    started.v << (startedAt - due) / 1000.0;
                due = 0;
                next = next.addSecs(8);   // the shipped bell lasts 4 s
                if (++done == bells)
                    loop.quit();
            }
        });
        tick.setEnabled(true);
        loop.exec();
        tick.setEnabled(false);
        // The first bell of a run has no measured delay to start early by.
        Stats later{audible.v.mid(1)};
        std::printf("%s\n  first audible sample: %s\n    after the first bell: %s\n  player 'playing' state: %s\n"
                    "  first position report: %s\n  head start at the end: %d ms\n",
                    mode.name, qPrintable(audible.text()), qPrintable(later.text()), qPrintable(playing.text()),
                    qPrintable(started.text()), players.leadMs());
        if (mode.levelling)
            std::printf("  bell's gain %.1f dB; measuring %s at the end\n",
                        players.levelling().gainDb(mode.programDir + "/sound/2/begin.mp3", SoundRole::Bell, true),
                        players.levelling().idle() ? "done" : "still going");
        std::fflush(stdout);
    }
    return 0;
}
