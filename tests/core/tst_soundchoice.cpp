// The sound choice, the break-music playlist and the journal: plain code, no players.
#include "core/journal.h"
#include "core/playlist.h"
#include "core/soundchoice.h"

#include <QtTest>

using namespace zv;

namespace {
// Voice lists of all three kinds, "Случайное" off, the first file picked.
SoundChoice choiceIn(const QString &dir)
{
    SoundChoice c;
    c.programDir = dir;
    for (int i = 0; i < 3; ++i) {
        // kinds[i] and kBells[i] have to stay in the same order, since the index is what ties a
        // voice list to its folder name.
        const QString folder = dir + "/sound/1/" + bellName(kBells[i]);
        // The second file lies in a subfolder on purpose: its path can't be rebuilt from the
        // kind's folder and the bare file name, which is what a test below relies on.
        c.kinds[i].voices = {folder + "/a.mp3", folder + "/sub/b.mp3", folder + "/c.mp3"};
        c.kinds[i].chosen = true;
        c.kinds[i].picked = 0;
        c.kinds[i].pickedText = "a.mp3";
    }
    return c;
}
} // namespace

class TstSoundChoice : public QObject {
    Q_OBJECT
private slots:
    void kinds_data()
    {
        QTest::addColumn<bool>("voice");
        QTest::addColumn<Bell>("kind");
        QTest::addColumn<QString>("file");
        QTest::newRow("voice begin") << true << Bell::Begin << "/p/sound/1/begin/a.mp3";
        QTest::newRow("voice break") << true << Bell::Break << "/p/sound/1/peremena/a.mp3";
        QTest::newRow("voice end") << true << Bell::End << "/p/sound/1/end/a.mp3";
        // With the voice off, the lists and the picked file play no part: each kind has one fixed
        // file under sound/2, named after the kind.
        QTest::newRow("bell begin") << false << Bell::Begin << "/p/sound/2/begin.mp3";
        QTest::newRow("bell break") << false << Bell::Break << "/p/sound/2/peremena.mp3";
        QTest::newRow("bell end") << false << Bell::End << "/p/sound/2/end.mp3";
        QTest::newRow("no bell") << false << Bell::None << "";
    }
    void kinds()
    {
        QFETCH(bool, voice);
        QFETCH(Bell, kind);
        QFETCH(QString, file);
        SoundChoice c = choiceIn("/p");
        c.voice = voice;
        SignalDraw draw(1);
        QCOMPARE(chooseSignalFile(kind, c, draw), file);
    }

    void pickedFileInSubfolderPlaysFromThere()
    {
        // The voice flag is left as constructed here, and the expected voice files depend on it
        // being on by default.
        SoundChoice c = choiceIn("/p");
        c.kinds[0].picked = 1;
        c.kinds[0].pickedText = "b.mp3";
        SignalDraw draw(1);
        // The index into the voice list decides, not the text: "b.mp3" alone would lead to
        // begin/b.mp3, while entry 1 of the list leads to begin/sub/b.mp3. The preview has to
        // agree with the real signal.
        QCOMPARE(chooseSignalFile(Bell::Begin, c, draw), QString("/p/sound/1/begin/sub/b.mp3"));
        QCOMPARE(previewFile(Bell::Begin, c), QString("/p/sound/1/begin/sub/b.mp3"));
        // A picker out of step with its list: the folder and the name, never a path outside it.
        c.kinds[0].picked = -1;
        // With no valid index the path is put together from the kind's folder and the picked text,
        // so the subfolder is lost. A text of ".." or an empty one names no file in the folder and
        // gives no path at all.
        QCOMPARE(chooseSignalFile(Bell::Begin, c, draw), QString("/p/sound/1/begin/b.mp3"));
        c.kinds[0].pickedText = "..";
        QCOMPARE(chooseSignalFile(Bell::Begin, c, draw), QString());
        c.kinds[0].pickedText = "";
        QCOMPARE(chooseSignalFile(Bell::Begin, c, draw), QString());
    }

    void randomDrawsEveryFileOfTheFolder()
    {
        SoundChoice c = choiceIn("/p");
        c.kinds[1].chosen = false;
        c.kinds[1].random = true;
        // This name is in no list, so if the picked text were used in random mode the check inside
        // the loop would fail.
        c.kinds[1].pickedText = "not consulted.mp3";
        // A fixed seed makes this part repeat exactly from run to run. With 300 even draws from
        // three files, missing one of them is out of the question in practice.
        SignalDraw draw(42);
        QSet<QString> seen;
        for (int i = 0; i < 300; ++i) {
            const QString f = chooseSignalFile(Bell::Break, c, draw);
            QVERIFY2(c.kinds[1].voices.contains(f), qPrintable(f));
            seen << f;
        }
        QCOMPARE(seen.size(), 3);
        // Two runs draw different sequences.
        SignalDraw a, b;
        // These two draws are made without a seed and must differ from each other. Forty draws
        // from three files give 3^40 possible sequences, so equal ones by chance are not a
        // concern.
        QStringList sa, sb;
        for (int i = 0; i < 40; ++i) {
            sa << chooseSignalFile(Bell::Break, c, a);
            sb << chooseSignalFile(Bell::Break, c, b);
        }
        QVERIFY(sa != sb);
        c.kinds[1].voices.clear();
        // Random mode with an empty list must return an empty path, not index into the list.
        QCOMPARE(chooseSignalFile(Bell::Break, c, draw), QString());
    }

    void breakInsteadOfEnd_data()
    {
        QTest::addColumn<bool>("voice");
        QTest::addColumn<int>("schemeNumber");
        QTest::addColumn<QString>("file");
        // The break voice replaces the end voice only while another scheme follows: number 1 of 2
        // gets peremena, number 2 of 2 is the last and keeps end.
        QTest::newRow("first of two: break voice") << true << 1 << "/p/sound/1/peremena/a.mp3";
        QTest::newRow("last of two: end voice") << true << 2 << "/p/sound/1/end/a.mp3";
        QTest::newRow("bells ignore it, first") << false << 1 << "/p/sound/2/end.mp3";
        QTest::newRow("bells ignore it, last") << false << 2 << "/p/sound/2/end.mp3";
    }
    void breakInsteadOfEnd()
    {
        QFETCH(bool, voice);
        QFETCH(int, schemeNumber);
        QFETCH(QString, file);
        SoundChoice c = choiceIn("/p");
        c.voice = voice;
        c.breakInstead = true;
        c.schemeNumber = schemeNumber;
        c.schemeCount = 2;
        SignalDraw draw(1);
        QCOMPARE(chooseSignalFile(Bell::End, c, draw), file);
        // With the option off, the scheme number no longer matters, and each row must give its
        // ordinary end signal, by voice or by bell.
        c.breakInstead = false;
        QCOMPARE(chooseSignalFile(Bell::End, c, draw), voice ? QString("/p/sound/1/end/a.mp3") : QString("/p/sound/2/end.mp3"));
    }

    // "Подать звонок": each item rings its kind by the choice in force, voice or bell; so does ▶.
    void handBellItemsRingTheirKind_data()
    {
        QTest::addColumn<bool>("voice");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("file");
        QTest::newRow("voice begin") << true << "Начало урока" << "sound/1/begin/a.mp3";
        QTest::newRow("voice break") << true << "Перемена" << "sound/1/peremena/a.mp3";
        QTest::newRow("voice end") << true << "Окончание уроков" << "sound/1/end/a.mp3";
        QTest::newRow("bell begin") << false << "Начало урока" << "sound/2/begin.mp3";
        QTest::newRow("bell break") << false << "Перемена" << "sound/2/peremena.mp3";
        QTest::newRow("bell end") << false << "Окончание уроков" << "sound/2/end.mp3";
    }
    void handBellItemsRingTheirKind()
    {
        QFETCH(bool, voice);
        QFETCH(QString, caption);
        QFETCH(QString, file);
        SoundChoice c = choiceIn("/school");
        c.voice = voice;
        SignalDraw draw(1);
        // The item is looked up by its caption, so a changed caption in kHandBells fails here
        // before any file is compared. The captions are stored as UTF-8 bytes and need decoding
        // first.
        const auto item = std::find_if(kHandBells.begin(), kHandBells.end(),
                                       [&](const HandBell &b) { return QString::fromUtf8(b.caption) == caption; });
        QVERIFY(item != kHandBells.end());
        QCOMPARE(chooseSignalFile(item->bell, c, draw), "/school/" + file);
        // The settings' ▶ of that kind plays the same.
        QCOMPARE(previewFile(item->bell, c), "/school/" + file);
    }

    // The break music's volume against the time since it started and the time to the next
    // bell's sound (-1: no bell near), at volume 600.
    void musicFadeEnvelope_data()
    {
        QTest::addColumn<qint64>("sinceStart");
        QTest::addColumn<qint64>("toBell");
        QTest::addColumn<int>("volume");
        QTest::newRow("start is silent") << qint64(0) << qint64(-1) << 0;
        // The rise is linear over the first 1000 ms: 600 * 250 / 1000 = 150.
        QTest::newRow("a quarter in") << qint64(250) << qint64(-1) << 150;
        QTest::newRow("half in") << qint64(500) << qint64(-1) << 300;
        QTest::newRow("full after 1 s") << qint64(1000) << qint64(-1) << 600;
        QTest::newRow("full mid-break") << qint64(300000) << qint64(-1) << 600;
        QTest::newRow("full 2 s before the bell") << qint64(300000) << qint64(2000) << 600;
        QTest::newRow("full far from the bell") << qint64(300000) << qint64(9000) << 600;
        // The fall is linear over the last 2000 ms before the bell: 600 * 1000 / 2000 = 300. At
        // exactly 2000 ms the volume is still full.
        QTest::newRow("half 1 s before") << qint64(300000) << qint64(1000) << 300;
        QTest::newRow("a quarter 0.5 s before") << qint64(300000) << qint64(500) << 150;
        QTest::newRow("silent as the bell sounds") << qint64(300000) << qint64(0) << 0;
        // A negative time to the bell means it has already sounded, and the volume stays at 0 and
        // doesn't go below it.
        QTest::newRow("silent after it") << qint64(300000) << qint64(-300) << 0;
        // When both ramps apply, the lower wins: the rise gives 600 * 400 / 1000 = 240, the fall
        // 600 * 1000 / 2000 = 300, so 240 is played.
        QTest::newRow("short break: the lower ramp") << qint64(400) << qint64(1000) << 240;
        QTest::newRow("clock stepped back") << qint64(-5000) << qint64(-1) << 0;
    }
    void musicFadeEnvelope()
    {
        QFETCH(qint64, sinceStart);
        QFETCH(qint64, toBell);
        QFETCH(int, volume);
        // Only the exact value -1 stands for "no bell" in this table. Other negative numbers, such
        // as -300, go through as real times.
        const std::optional<qint64> bell = toBell == -1 ? std::nullopt : std::optional<qint64>(toBell);
        QCOMPARE(musicFadeVolume(600, sinceStart, bell), volume);
    }

    void playlistOverADay()
    {
        MusicPlaylist p;
        QCOMPARE(p.startNext(), QString());   // nothing to play
        p.build({"1", "2", "3"});
        QCOMPARE(p.trackCount, 3);
        // After build() no track is current; startNext() moves on first and plays then, so -1
        // makes the first call give track 0.
        QCOMPARE(p.currentTrack, -1);
        QStringList played;
        for (int i = 0; i < 4; ++i)
            played << p.startNext();
        // After the last track the list wraps round to the first, and the position is kept between
        // calls.
        QCOMPARE(played, QStringList({"1", "2", "3", "1"}));
        // Cut during track 2: the next break starts with track 3.
        QCOMPARE(p.startNext(), QString("2"));
        QCOMPARE(p.startNext(), QString("3"));
    }

    void playlistGivesUpAfterARoundOfFailures()
    {
        MusicPlaylist p;
        p.build({"1", "2", "3"});
        p.startNext();
        // failed() counts one more failure and answers whether another track is worth trying. It
        // turns false when the failures in a row reach the limit, here the three tracks of the
        // list.
        QVERIFY(p.failed());
        p.startNext();
        p.started();   // track 2 plays: the count starts again
        p.startNext();
        QVERIFY(p.failed());
        p.startNext();
        QVERIFY(p.failed());
        p.startNext();
        QVERIFY(!p.failed());   // 3, 1, 2 failed in a row
        // A new break clears the count but keeps the position in the list, so the first failure in
        // it allows another try again.
        p.newBreak();
        QVERIFY(p.failed());
    }

    // Ten thousand unplayable tracks were all tried in one break, holding up the next bell.
    void playlistRestsAfterAShortRunOfFailures_data()
    {
        QTest::addColumn<int>("tracks");
        QTest::addColumn<int>("tries");
        QTest::newRow("a round of three") << 3 << 3;
        // The limit is the smaller of the list's length and kFailuresInARow, so a long list of bad
        // files costs a few tries, not a thousand.
        QTest::newRow("five of a thousand") << 1000 << MusicPlaylist::kFailuresInARow;
    }
    void playlistRestsAfterAShortRunOfFailures()
    {
        QFETCH(int, tracks);
        QFETCH(int, tries);
        MusicPlaylist p;
        QStringList files;
        for (int i = 0; i < tracks; ++i)
            files << QString::number(i);
        p.build(files);
        for (int brk = 0; brk < 2; ++brk) {
            p.newBreak();
            // The count starts at 1 for the startNext() just below; each true answer from failed()
            // then adds one more try.
            int tried = 1;
            p.startNext();
            while (p.failed()) {
                p.startNext();
                ++tried;
            }
            QCOMPARE(tried, tries);
        }
        // The next break goes on from where the last one rested.
        QCOMPARE(p.currentTrack, (2 * tries - 1) % tracks);
    }

    void journalAppendsMonthlyLines()
    {
        QTemporaryDir dir;
        Journal j(dir.path());
        const QDateTime t(QDate(2026, 12, 14), QTime(8, 0, 0));
        // append() returns an error text, so an empty result means the line was written. The last
        // field is a delay in milliseconds; entries without it get "-" in that column.
        QVERIFY(j.append({t, "Основное", "begin", "/p/sound/2/begin.mp3", "звучит", 12}).isEmpty());
        QVERIFY(j.append({t.addSecs(2700), "Основное", "peremena", "", "нет файла"}).isEmpty());
        // Twenty days after 14 December is 3 January 2027, so this line must go to the next
        // month's file. The tab and the line break inside the fields would split the record; both
        // are written as blanks.
        QVERIFY(j.append({t.addDays(20), "Осн\tовное", "end", "/p/a\nb.mp3", "не звучит: файл не найден"}).isEmpty());
        QFile dec(dir.filePath("journal/2026-12.txt")), jan(dir.filePath("journal/2027-01.txt"));
        // The files are opened without text mode, so the CR LF endings are compared just as they
        // are on disk.
        QVERIFY(dec.open(QIODevice::ReadOnly) && jan.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(dec.readAll()),
                 QString("2026-12-14 08:00:00\tОсновное\tbegin\t/p/sound/2/begin.mp3\tзвучит\t12 мс\r\n"
                         "2026-12-14 08:45:00\tОсновное\tperemena\t-\tнет файла\t-\r\n"));
        QCOMPARE(QString::fromUtf8(jan.readAll()),
                 QString("2027-01-03 08:00:00\tОсн овное\tend\t/p/a b.mp3\tне звучит: файл не найден\t-\r\n"));
        // A journal that cannot be written says so and changes nothing else.
        QVERIFY(QDir(dir.path()).mkpath("journal/2027-02.txt"));
        QVERIFY(!j.append({QDateTime(QDate(2027, 2, 1), QTime(8, 0)), "x", "begin", "", ""}).isEmpty());
    }
};

// Files and plain values need a core application at most, so no display is required to run this.
QTEST_GUILESS_MAIN(TstSoundChoice)
#include "tst_soundchoice.moc"
