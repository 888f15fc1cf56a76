// The break music's level envelope as heard on the PulseAudio sink: a steady tone as the music,
// played twice: 15 s before a lesson bell (the music player's first start, 6 s after start-up)
// and stopped 4 s later, then again 8 s before the bell. Recorded from the sink's monitor and printed as the level of
// each 100 ms (in % of the music's full level) against the time to the bell's second.
// Run with bench/musicfade.sh (it starts a null sink).
#include "common/tone.h"
#include "sound/players.h"
#include "core/voicefiles.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>

using namespace zv;

namespace {
constexpr int kRate = 44100;
constexpr int kMusicAmplitude = 16000;
constexpr int kBucketMs = 100;

qint64 wallUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // The music a steady 440 Hz; the bell a quieter 880 Hz, so the two levels tell apart.
    writeFile(dir.filePath("music/1.wav"), zvtest::toneWav(20, 440, kRate, kMusicAmplitude));
    const QString bell = dir.filePath("sound/1/begin/bell.wav");
    writeFile(bell, zvtest::toneWav(1.5, 880, kRate, kMusicAmplitude / 4));

    // Monday 7:59:39 on the program's clock, running in real time; the lesson rings at 8:00:00.
    const QDateTime due(QDate(2026, 12, 14), QTime(8, 0, 0));
    const qint64 offsetMs = QDateTime::currentMSecsSinceEpoch() - due.addSecs(-21).toMSecsSinceEpoch();
    const auto clock = [offsetMs] { return QDateTime::fromMSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch() - offsetMs); };
    const qint64 dueWallUs = (due.toMSecsSinceEpoch() + offsetMs) * 1000;

    // Squares of the samples per 100 ms before (negative) or after the bell's second.
    std::map<qint64, std::pair<double, int>> buckets;
    QProcess rec;
    QByteArray carry;
    QObject::connect(&rec, &QProcess::readyReadStandardOutput, [&] {
        const qint64 arrived = wallUs();
        const QByteArray data = carry + rec.readAllStandardOutput();
        const int n = int(data.size() / 2);
        carry = data.mid(n * 2);
        for (int i = 0; i < n; ++i) {
            const double x = qFromLittleEndian<qint16>(data.constData() + 2 * i);
            const qint64 t = arrived - qint64(n - i) * 1000000 / kRate - dueWallUs;
            auto &b = buckets[qint64(std::floor(double(t) / (kBucketMs * 1000)))];
            b.first += x * x;
            b.second += 1;
        }
    });
    rec.start("parec", {"-d", "nullsink.monitor", "--raw", "--format=s16le", "--rate=44100", "--channels=1", "--latency-msec=5"});
    if (!rec.waitForStarted()) {
        std::fprintf(stderr, "parec did not start\n");
        return 1;
    }

    SoundChoice choice;
    choice.programDir = dir.path();
    choice.kinds[0] = {true, false, 0, "bell.wav", {bell}};
    Players players(dir.path(), clock);
    players.setInputs({[&] { return choice; }, [] { return true; }, [] { return true; }, [] { return 1000; }, [] { return 1000; },
                       [] { return QStringLiteral("Основное"); }});
    players.setErrorSink([](const QString &e) { std::fprintf(stderr, "%s\n", qPrintable(e)); });
    players.buildPlaylist(listFilesUnder(dir.filePath("music")));
    players.enableMusic();
    players.setMusicDelay(0);

    // The program's engine tick, as the strip window runs it: two breaks' music, the bell told a
    // few seconds ahead and rung at its second.
    SecondTimer tick(clock);
    QObject::connect(&tick, &SecondTimer::timeout, &app, [&](const QDateTime &now) {
        const int toDue = int(std::lround(now.msecsTo(due) / 1000.0));
        if (toDue >= 1 && toDue <= BellEngine::kUpcomingSeconds)
            players.lookAhead(UpcomingBell{Bell::Begin, due});
        if (toDue == 15 || toDue == 8)
            players.startMusicDelay();
        if (toDue == 11)
            players.stopMusic();
        if (toDue == 0) {
            players.stopMusic();
            players.playBell(Bell::Begin);
        }
        if (toDue == -2)
            app.quit();
    });
    tick.setEnabled(true);
    app.exec();
    rec.kill();
    rec.waitForFinished();

    const double full = kMusicAmplitude / std::sqrt(2.0);
    std::printf("bell head start %d ms; level of each %d ms in %% of the music's full level\n", players.leadMs(), kBucketMs);
    for (const auto &[bucket, sum] : buckets) {
        if (bucket < -155 || bucket > 15 || sum.second == 0)
            continue;
        const double level = 100.0 * std::sqrt(sum.first / sum.second) / full;
        std::printf("%+6.1f s  %5.1f %%  %s\n", bucket * kBucketMs / 1000.0, level, QByteArray(int(level / 2), '#').constData());
    }
    return 0;
}
