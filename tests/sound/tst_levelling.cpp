// "Выравнивать громкость" on real files and a real audio sink (run by tests/common/nullsink.sh):
// the files measured, loudness.ini kept, and two bells 18 dB apart heard alike.
#include "common/sounds.h"
#include "common/tone.h"
#include "core/programpaths.h"
#include "sound/loudnessmeter.h"
#include "sound/players.h"

#include <QAudioOutput>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

using namespace zv;
using namespace zvtest;

namespace {
constexpr int kRate = 44100;

void writeWav(const QString &path, double seconds, double hz, int amplitude)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(toneWav(seconds, hz, kRate, amplitude));
}

double dB(double ratio) { return 20 * std::log10(ratio); }
// A sine of `amplitude` on 16 bits: its RMS and its peak in dBFS.
double toneRms(int amplitude) { return dB(amplitude / 32768.0 / std::sqrt(2.0)); }
double tonePeak(int amplitude) { return dB(amplitude / 32768.0); }

// What the null sink plays, as parec records its monitor: mono 16-bit samples.
class SinkRecorder {
public:
    bool start()
    {
        rec_.start("parec", {"-d", "nullsink.monitor", "--raw", "--format=s16le", "--rate=44100", "--channels=1", "--latency-msec=10"});
        return rec_.waitForStarted(5000);
    }
    // What it has recorded so far.
    const QByteArray &recorded()
    {
        data_ += rec_.readAllStandardOutput();
        return data_;
    }
    ~SinkRecorder()
    {
        if (rec_.state() != QProcess::NotRunning) {
            rec_.kill();
            rec_.waitForFinished(5000);
        }
    }

private:
    QProcess rec_;
    QByteArray data_;
};

// The loudest level of the tone `hz` over 50 ms windows of the recording, as a sample amplitude.
double loudestTone(const QByteArray &raw, double hz)
{
    const auto *x = reinterpret_cast<const qint16 *>(raw.constData());
    const int n = int(raw.size() / 2), window = kRate / 20;
    double loudest = 0;
    for (int start = 0; start + window <= n; start += window / 2)
        loudest = std::max(loudest, toneAmplitude(x + start, window, hz, kRate));
    return loudest;
}
} // namespace

class TstLevelling : public QObject {
    Q_OBJECT
private slots:
    // What measuring finds in real files, decoded as the players decode them.
    void measuresFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("rms");    // NAN: not checked
        QTest::addColumn<double>("peak");
        QTest::addColumn<bool>("levelled"); // a level the gain rule can use
        QTest::newRow("loud tone, 5 s") << "loud.wav" << true << 5.0 << toneRms(16000) << tonePeak(16000) << true;
        QTest::newRow("quiet short tone") << "short.wav" << true << 1.0 << toneRms(2000) << tonePeak(2000) << true;
        QTest::newRow("silence") << "silence.wav" << true << 4.0 << double(kNoLevel) << double(kNoLevel) << false;
        QTest::newRow("shipped voice") << "sound/1/begin/Начало урока.mp3" << true << 2.9 << double(NAN) << double(NAN) << true;
        QTest::newRow("not a sound") << "broken.mp3" << false << 0.0 << double(kNoLevel) << double(kNoLevel) << false;
        QTest::newRow("missing") << "missing.mp3" << false << 0.0 << double(kNoLevel) << double(kNoLevel) << false;
        QTest::newRow("a folder") << "sound" << false << 0.0 << double(kNoLevel) << double(kNoLevel) << false;
    }
    void measuresFiles()
    {
        QFETCH(QString, name);
        QFETCH(bool, readable);
        QFETCH(double, seconds);
        QFETCH(double, rms);
        QFETCH(double, peak);
        QFETCH(bool, levelled);
        QTemporaryDir dir;
        copyShippedSounds(dir.path());
        writeWav(dir.filePath("loud.wav"), 5, 1000, 16000);
        writeWav(dir.filePath("short.wav"), 1, 1000, 2000);
        writeWav(dir.filePath("silence.wav"), 4, 1000, 0);
        QFile broken(dir.filePath("broken.mp3"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write(QByteArray("not a sound ").repeated(1000));
        broken.close();

        const std::optional<LoudnessFigures> f = measureLoudness(dir.filePath(name));
        QVERIFY(f);
        QCOMPARE(f->readable, readable);
        QVERIFY2(std::abs(f->seconds - seconds) < 0.1, qPrintable(QString::number(f->seconds)));
        QCOMPARE(levelOf(*f).has_value(), levelled);
        if (!std::isnan(rms)) {
            QVERIFY2(std::isinf(rms) ? f->rms == rms : std::abs(f->rms - rms) < 0.1, qPrintable(QString::number(f->rms)));
            QVERIFY2(std::isinf(peak) ? f->samplePeak == peak : std::abs(f->samplePeak - peak) < 0.1,
                     qPrintable(QString::number(f->samplePeak)));
        }
        if (readable && levelled && seconds >= kShortClipSeconds) {
            // A 1 kHz tone measures about its RMS in LUFS; its true peak is at least its sample peak.
            if (!std::isnan(rms))
                QVERIFY2(std::abs(f->integrated - rms) < 1.0, qPrintable(QString::number(f->integrated)));
            QVERIFY(std::isfinite(f->integrated));
            QVERIFY(f->truePeak >= f->samplePeak - 0.01);
        }
    }

    // Measured once in the background and kept in loudness.ini: another run finds the figures at
    // once, and a file that changes is measured again.
    void keepsAndMeasuresAgain()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("sound/2/begin.mp3");   // a WAV under the bell's name
        writeWav(file, 4, 1000, 16000);
        {
            Levelling levelling(dir.path());
            QCOMPARE(levelling.figures(file), std::nullopt);   // not yet: plays at its plain volume
            QCOMPARE(levelling.gainDb(file, SoundRole::Bell, true), 0.0);
            QTRY_VERIFY_WITH_TIMEOUT(levelling.idle(), 20000);
            QVERIFY(levelling.figures(file));
            QVERIFY2(std::abs(levelling.gainDb(file, SoundRole::Bell, true) - (kBellTargetLufs - levelling.figures(file)->integrated)) < 1e-9,
                     "a loud bell is brought to the target");
            QCOMPARE(levelling.gainDb(file, SoundRole::Bell, false), 0.0);
        }
        QVERIFY(QFile::exists(ProgramPaths(dir.path()).loudnessFile()));
        {
            Levelling again(dir.path());
            const std::optional<LoudnessFigures> kept = again.figures(file);
            QVERIFY(kept);
            QVERIFY(again.idle());   // nothing to measure
            QVERIFY(kept->integrated > -10);

            writeWav(file, 4, 1000, 1600);   // 20 dB quieter, same size
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
            f.close();
            QCOMPARE(again.figures(file), std::nullopt);
            QTRY_VERIFY_WITH_TIMEOUT(again.figures(file).has_value(), 20000);
            QVERIFY2(std::abs(kept->integrated - again.figures(file)->integrated - 20) < 0.5,
                     qPrintable(QString::number(again.figures(file)->integrated)));
        }
    }

    // A bell near holds the measuring back; it goes on after.
    void givesWayToBells()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("music/long.wav");
        writeWav(file, 60, 440, 8000);
        Levelling levelling(dir.path());
        levelling.holdFor(1500);
        levelling.measure({file});
        QTest::qWait(1000);
        QVERIFY(!levelling.figures(file));
        QTRY_VERIFY_WITH_TIMEOUT(levelling.figures(file).has_value(), 20000);
    }

    // Two bells 18 dB apart sound alike with levelling on, and 18 dB apart with it off.
    void bellsSoundAlike_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<double>("apart");
        QTest::newRow("levelling on") << true << 0.0;
        QTest::newRow("levelling off") << false << 18.0;
    }
    void bellsSoundAlike()
    {
        QFETCH(bool, on);
        QFETCH(double, apart);
        QTemporaryDir dir;
        const int loud = 16000, quiet = int(std::lround(16000 / std::pow(10.0, 18.0 / 20)));
        const QString loudFile = dir.filePath("sound/1/begin/loud.wav"), quietFile = dir.filePath("sound/1/end/quiet.wav");
        writeWav(loudFile, 1.5, 1000, loud);
        writeWav(quietFile, 1.5, 1500, quiet);

        SoundChoice choice;
        choice.programDir = dir.path();
        choice.kinds[0] = {true, false, 0, "loud.wav", {loudFile}};
        choice.kinds[2] = {true, false, 0, "quiet.wav", {quietFile}};
        const QDateTime now(QDate(2026, 12, 14), QTime(8, 0));
        Players players(dir.path(), [now] { return now; });
        // A bar low enough to leave the quiet bell room to be raised.
        players.setInputs({[&] { return choice; }, [] { return true; }, [] { return false; }, [] { return 150; }, [] { return 0; },
                           [] { return QString(); }, [on] { return on; }});
        QTRY_VERIFY2_WITH_TIMEOUT(!players.warming() && players.levelling().idle(), "the players warmed up and both files measured", 20000);
        int ends = 0;
        connect(&players, &Players::bellEnded, this, [&] { ++ends; });

        SinkRecorder recorder;
        QVERIFY2(recorder.start(), "parec started");
        QTest::qWait(300);
        players.playBell(Bell::Begin);
        QTRY_VERIFY2_WITH_TIMEOUT(ends == 1, "the loud bell played to its end", 10000);
        players.playBell(Bell::End);
        QTRY_VERIFY2_WITH_TIMEOUT(ends == 2, "the quiet bell played to its end", 10000);
        // The sink plays it a moment after the player is done with it: until the recording has
        // the quiet tone and then 0.2 s without it.
        const auto quietRecorded = [&] {
            const QByteArray &raw = recorder.recorded();
            const qsizetype tail = 2 * kRate / 5;
            return raw.size() > 2 * tail && loudestTone(raw, 1500) > 10 && loudestTone(raw.right(tail), 1500) < 5;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(quietRecorded(), "the quiet bell recorded to its end", 10000);
        const QByteArray raw = recorder.recorded();

        const double heardLoud = loudestTone(raw, 1000), heardQuiet = loudestTone(raw, 1500);
        const QString figures = QString("loud %1, quiet %2 (sample amplitudes)").arg(heardLoud).arg(heardQuiet);
        QVERIFY2(heardLoud > 100 && heardQuiet > 10, qPrintable("both bells heard: " + figures));
        QVERIFY2(std::abs(dB(heardLoud / heardQuiet) - apart) < 1.0, qPrintable(figures));
        qInfo().noquote() << "heard" << figures << "=" << dB(heardLoud / heardQuiet) << "dB apart";
    }
};

QTEST_MAIN(TstLevelling)
#include "tst_levelling.moc"
