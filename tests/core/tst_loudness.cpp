// Levelling the loudness: the gain rule, the volume it gives the player, and loudness.ini.
#include "core/loudness.h"
#include "core/textfile.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

using namespace zv;
Q_DECLARE_METATYPE(zv::LoudnessFigures)

namespace {
// Figures of a file that could be read: the leading true is the readable flag. Integrated level
// and true peak come before RMS and sample peak; all are doubles, so swapped arguments would
// compile and quietly test something else.
LoudnessFigures measured(double seconds, double integrated, double truePeak, double rms, double samplePeak)
{
    return {true, seconds, integrated, truePeak, rms, samplePeak};
}
} // namespace

class TstLoudness : public QObject {
    Q_OBJECT
private slots:
    void gainRule_data()
    {
        QTest::addColumn<LoudnessFigures>("figures");
        QTest::addColumn<int>("role");
        QTest::addColumn<double>("gain");
        const int bell = int(SoundRole::Bell), music = int(SoundRole::Music);
        // The rows follow from a bell target of -16 and a peak ceiling of -1. Here -16 - (-8) =
        // -8, and the peak only moves further down.
        QTest::newRow("loud bell brought down") << measured(4, -8, -0.5, -9, -0.5) << bell << -8.0;
        // -16 - (-28) = 12. The peak lands at -14 + 12 = -2, still under the ceiling, so the gain
        // is given whole.
        QTest::newRow("quiet voice raised") << measured(5, -28, -14, -29, -14) << bell << 12.0;
        QTest::newRow("at the target") << measured(60, -16, -3, -17, -3) << bell << 0.0;
        // A quiet file with loud peaks is raised only until its peak reaches the ceiling.
        QTest::newRow("would clip: raised to the ceiling") << measured(5, -30, -6, -31, -6) << bell << 5.0;
        // The level is on target and asks for nothing, but the peak alone calls for -1 - 0.5 =
        // -1.5: the ceiling can lower a file as well as hold back a raise.
        QTest::newRow("already over the ceiling") << measured(5, -16, 0.5, -17, 0.3) << bell << -1.5;
        // Under 3 s R128's gate has too little to go on: the RMS and sample peak count.
        QTest::newRow("short clip by its RMS") << measured(1.5, -40, -20, -26, -20) << bell << 10.0;
        // The RMS asks for 10, but the sample peak leaves room for only -1 - (-4) = 3.
        QTest::newRow("short clip limited by its sample peak") << measured(1.5, -40, -20, -26, -4) << bell << 3.0;
        // Just under the 3 s limit. The RMS asks for -16 - (-22) = 6 and the sample peak ends at
        // -2. Had the true peak of 3 counted, the gain would have been -4.
        QTest::newRow("short clip, true peak ignored") << measured(2.9, -20, 3, -22, -8) << bell << 6.0;
        QTest::newRow("silent") << measured(10, kNoLevel, kNoLevel, kNoLevel, kNoLevel) << bell << 0.0;
        // R128's absolute gate is at -70 LUFS. A file below it is left alone, not raised by the 59
        // dB its level would ask for.
        QTest::newRow("under the absolute gate") << measured(10, -75, -60, -76, -60) << bell << 0.0;
        QTest::newRow("silent short clip") << measured(1, kNoLevel, kNoLevel, kNoLevel, kNoLevel) << bell << 0.0;
        QTest::newRow("unreadable") << LoudnessFigures{} << bell << 0.0;
        // The readable flag decides before any figure is looked at; read as good, these would give
        // a gain of 9.
        QTest::newRow("unreadable with figures") << LoudnessFigures{false, 5, -30, -10, -30, -10} << bell << 0.0;
        // The music target is -20, so -20 - (-14) = -6. The same file played as a bell would get
        // -2.
        QTest::newRow("music 4 LU under the bells") << measured(180, -14, -1, -15, -1) << music << -6.0;
        QTest::newRow("quiet music") << measured(180, -26, -10, -27, -10) << music << 6.0;
    }
    void gainRule()
    {
        QFETCH(LoudnessFigures, figures);
        QFETCH(int, role);
        QFETCH(double, gain);
        // QCOMPARE compares doubles relative to their size, so the rows expecting 0.0 pass only on
        // an exact zero.
        QCOMPARE(levellingGainDb(figures, levellingTarget(SoundRole(role))), gain);
    }

    // The gain multiplies the bar's level and stops at full output.
    void volume_data()
    {
        QTest::addColumn<int>("bar");
        QTest::addColumn<double>("gain");
        QTest::addColumn<double>("volume");
        QTest::addColumn<double>("applied");
        // The bar counts in thousandths: 700 is a volume of 0.7. The applied column is the part of
        // the gain that is really heard.
        QTest::newRow("no gain") << 700 << 0.0 << 0.7 << 0.0;
        QTest::newRow("brought down") << 1000 << -20.0 << 0.1 << -20.0;
        QTest::newRow("raised within room") << 100 << 20.0 << 1.0 << 20.0;
        // 12 dB is a factor of about 3.98, which would take 0.5 to 1.99. The volume stops at 1.0,
        // so only the doubling from 0.5 to 1.0 is applied, about 6.02 dB.
        QTest::newRow("raised past full output") << 500 << 12.0 << 1.0 << 20 * std::log10(2.0);
        QTest::newRow("full bar: no room") << 1000 << 6.0 << 1.0 << 0.0;
        // Silence stays silence whatever the gain. Full output is never reached, so the gain
        // counts as applied whole.
        QTest::newRow("bar at 0") << 0 << 12.0 << 0.0 << 12.0;
        // A bar beyond the scale counts as 1000, so the volume is the gain's own factor, about
        // 0.5.
        QTest::newRow("bar out of range") << 5000 << -6.0 << std::pow(10.0, -6.0 / 20) << -6.0;
    }
    void volume()
    {
        QFETCH(int, bar);
        QFETCH(double, gain);
        QFETCH(double, volume);
        QFETCH(double, applied);
        // The tolerance is absolute because a volume or gain of 0 is expected in some rows, where
        // a relative comparison would allow no rounding at all.
        QVERIFY2(std::abs(levelledVolume(bar, gain) - volume) < 1e-5, qPrintable(QString::number(levelledVolume(bar, gain))));
        QVERIFY2(std::abs(appliedGainDb(bar, gain) - applied) < 1e-9, qPrintable(QString::number(appliedGainDb(bar, gain))));
    }

    void text_data()
    {
        QTest::addColumn<LoudnessFigures>("figures");
        QTest::addColumn<int>("bar");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("text");
        // -16 - (-23.44) = 7.44, shown with one decimal. At bar 400 the volume becomes about 0.94,
        // so the whole gain fits. The expected texts use a decimal comma and the true minus sign,
        // not a hyphen.
        QTest::newRow("raised") << measured(5, -23.44, -10, -24, -10) << 400 << true << "−23,4 LUFS, усиление +7,4 дБ";
        QTest::newRow("brought down") << measured(5, -10, -1, -11, -1) << 1000 << true << "−10,0 LUFS, усиление −6,0 дБ";
        // From 0.8 to full output there are only 20 * log10(1 / 0.8) = 1.94 dB, so the text gives
        // both the gain applied and the gain wanted.
        QTest::newRow("no room at the bar") << measured(5, -23.44, -10, -24, -10) << 800 << true << "−23,4 LUFS, усиление +1,9 из +7,4 дБ";
        // At 1 s the RMS is shown and named in place of LUFS, and the gain is reckoned from it:
        // -16 - (-20) = 4.
        QTest::newRow("short clip") << measured(1, -30, -6, -20, -6) << 500 << true << "−20,0 дБ RMS, усиление +4,0 дБ";
        // With levelling off the measured level is still shown; only the gain gives way.
        QTest::newRow("off") << measured(5, -23.44, -10, -24, -10) << 500 << false << "−23,4 LUFS, без выравнивания";
        QTest::newRow("silent") << measured(5, kNoLevel, kNoLevel, kNoLevel, kNoLevel) << 500 << true << "тишина";
        QTest::newRow("unreadable") << LoudnessFigures{} << 500 << true << "не измерить: файл не читается";
    }
    void text()
    {
        QFETCH(LoudnessFigures, figures);
        QFETCH(int, bar);
        QFETCH(bool, on);
        QFETCH(QString, text);
        QCOMPARE(loudnessText(figures, kBellTargetLufs, bar, on), text);
    }

    // loudness.ini keeps what was measured, through the program's text files; a file whose size
    // or time changed is not found, so it is measured again.
    void cacheRoundTrip()
    {
        QTemporaryDir dir;
        LoudnessCache cache;
        const LoudnessKey voice{dir.filePath("sound/1/begin/Начало урока.mp3"), 46'345, 1'765'000'000'123};
        // A tab also parts the fields of a cache line. The path is the last field, so a tab inside
        // it must come back as part of the path.
        const LoudnessKey tabs{dir.filePath("music/a\tb.mp3"), 10, 20};
        const LoudnessKey silent{dir.filePath("music/тишина.wav"), 88'244, 1'765'000'000'000};
        const LoudnessKey broken{dir.filePath("music/broken.mp3"), 12, 13};
        // Levels are written with two decimals and seconds with three. The figures here need no
        // more, so they can be compared exactly after reading.
        cache.put(voice, measured(2.93, -18.46, -1.45, -20.13, -1.45));
        cache.put(tabs, measured(200, -16.5, -1, -17, -1));
        cache.put(silent, measured(1, kNoLevel, kNoLevel, kNoLevel, kNoLevel));
        // A file that could not be read is remembered too, so it is not tried again until its size
        // or time changes.
        cache.put(broken, LoudnessFigures{});
        const QString file = dir.filePath("loudness.ini");
        QCOMPARE(cache.write(file), QString());
        // Read as raw bytes, past the program's own reader, to check the line ends and the
        // encoding as they are on disk.
        const QByteArray bytes = [&] { QFile f(file); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        QVERIFY(bytes.endsWith("\r\n"));
        QVERIFY(bytes.contains(toAnsi("Начало урока")));

        const LoudnessCache back = LoudnessCache::read(file);
        QCOMPARE(back.size(), 4);
        QVERIFY(back.find(voice) == measured(2.93, -18.46, -1.45, -20.13, -1.45));
        QVERIFY(back.find(tabs) == measured(200, -16.5, -1, -17, -1));
        QVERIFY(back.find(silent) == measured(1, kNoLevel, kNoLevel, kNoLevel, kNoLevel));
        // Found, with the figures of an unreadable file. That is not the same as nullopt, which
        // stands for a file not measured yet.
        QVERIFY(back.find(broken) == LoudnessFigures{});

        // One part of the key differs at a time, so each of size, time and path must count by
        // itself.
        QVERIFY(back.find({voice.path, voice.size + 1, voice.modifiedMs}) == std::nullopt);
        QVERIFY(back.find({voice.path, voice.size, voice.modifiedMs + 1000}) == std::nullopt);
        QVERIFY(back.find({voice.path + "x", voice.size, voice.modifiedMs}) == std::nullopt);
    }

    // The key of a real file follows its changes; a missing file's key matches nothing written.
    void keyOfFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.wav");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("1234");
        f.close();
        const LoudnessKey before = loudnessKeyOf(path);
        QCOMPARE(before.size, 4);
        // Appending changes the size from 4 to 5, so the keys differ even where the file system's
        // clock is too coarse to show a new time.
        QVERIFY(f.open(QIODevice::Append));
        f.write("5");
        f.close();
        QVERIFY(loudnessKeyOf(path) != before);
        QCOMPARE(loudnessKeyOf(dir.filePath("none.wav")).size, -1);
        QCOMPARE(loudnessKeyOf(dir.path()).size, -1);   // a folder is no sound file

        LoudnessCache cache;
        cache.put(loudnessKeyOf(dir.filePath("none.wav")), LoudnessFigures{});
        QVERIFY(cache.find(loudnessKeyOf(dir.filePath("none.wav"))));   // asked again: not measured again
        QVERIFY(cache.lines().isEmpty());   // but never written
        // Paths the file's encoding cannot hold are measured each run instead.
        cache.put({dir.filePath("音.mp3"), 1, 2}, measured(5, -16, -1, -16, -1));
        // The size here is a valid one, so it is the path alone that keeps the line out.
        QVERIFY(cache.lines().isEmpty());
    }

    // A line that does not read as a measurement is skipped; the others stand.
    void hostileLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("empty") << "";
        QTest::newRow("garbage") << "garbage";
        // The fields are size, time, readable flag, seconds, integrated level, true peak, RMS,
        // sample peak and path, parted by tabs. This line stops after the eighth; the next one has
        // the ninth, but empty.
        QTest::newRow("too few fields") << "10\t20\t1\t5\t-16\t-1\t-17\t-1";
        QTest::newRow("no path") << "10\t20\t1\t5\t-16\t-1\t-17\t-1\t";
        QTest::newRow("negative size") << "-10\t20\t1\t5\t-16\t-1\t-17\t-1\t/x.mp3";
        QTest::newRow("size not a number") << "ten\t20\t1\t5\t-16\t-1\t-17\t-1\t/x.mp3";
        QTest::newRow("readable not a flag") << "10\t20\t2\t5\t-16\t-1\t-17\t-1\t/x.mp3";
        QTest::newRow("nan") << "10\t20\t1\t5\tnan\t-1\t-17\t-1\t/x.mp3";
        QTest::newRow("+inf") << "10\t20\t1\t5\t-16\tinf\t-17\t-1\t/x.mp3";
        // A cache claiming a file is almost silent would have it raised by hundreds of dB.
        QTest::newRow("absurdly quiet") << "10\t20\t1\t5\t-900\t-800\t-900\t-800\t/x.mp3";
        QTest::newRow("absurdly loud") << "10\t20\t1\t5\t90\t99\t90\t99\t/x.mp3";
        QTest::newRow("negative seconds") << "10\t20\t1\t-5\t-16\t-1\t-17\t-1\t/x.mp3";
        // 1e300 is a finite number, so a check for inf and nan alone would let it through; the
        // length needs an upper bound.
        QTest::newRow("endless") << "10\t20\t1\t1e300\t-16\t-1\t-17\t-1\t/x.mp3";
        // A number parser left to guess the base would take this as 16. Sizes are decimal only.
        QTest::newRow("hex") << "0x10\t20\t1\t5\t-16\t-1\t-17\t-1\t/x.mp3";
    }
    void hostileLines()
    {
        QFETCH(QString, line);
        // Written exactly as the cache writes it, decimals included, since lines() must give it
        // back character for character. It comes after the bad line, so reading must not stop
        // there.
        const QString good = "1\t2\t1\t5.000\t-16.00\t-1.00\t-17.00\t-1.00\t/good.mp3";
        const LoudnessCache cache = LoudnessCache::fromLines({line, good});
        QCOMPARE(cache.size(), 1);
        QVERIFY(cache.find({"/good.mp3", 1, 2}) == measured(5, -16, -1, -17, -1));
        QCOMPARE(cache.lines(), QStringList{good});
    }

    // A cache file the program cannot read is an empty cache: everything is measured again.
    void unreadableCacheFile()
    {
        QTemporaryDir dir;
        // A folder under the cache's name: the path exists but cannot be read as a file.
        QVERIFY(QDir(dir.path()).mkdir("loudness.ini"));
        QCOMPARE(LoudnessCache::read(dir.filePath("loudness.ini")).size(), 0);
        QCOMPARE(LoudnessCache::read(dir.filePath("none.ini")).size(), 0);
        QFile huge(dir.filePath("huge.ini"));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // Ten bytes over the limit, and without a single line end.
        huge.write(QByteArray(kMaxFileBytes + 10, 'x'));
        huge.close();
        QCOMPARE(LoudnessCache::read(huge.fileName()).size(), 0);
    }
};

QTEST_GUILESS_MAIN(TstLoudness)
#include "tst_loudness.moc"
