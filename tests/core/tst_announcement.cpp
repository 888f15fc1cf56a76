// Announcements as pure rules: the kept file, the ducking of the music, the look for a bell, the
// text a speech engine gets and how it is called.
#include "common/tone.h"
#include "core/announcement.h"
#include "core/programpaths.h"
#include "core/speech.h"
#include "core/textfile.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace zv;

class TstAnnouncement : public QObject {
    Q_OBJECT
private slots:
    // Today's lines are kept by time; another day's, unreadable ones and any file outside the
    // announcements' folders are dropped.
    void keptLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("kept");
        QTest::newRow("rendered speech") << "2026-12-14 10:45\tobyavleniya/20261214-090000-1.wav\tПедсовет" << true;
        QTest::newRow("a school's recording") << "2026-12-14 10:45\tsound/announce/Проверка связи.mp3\t" << true;
        QTest::newRow("a tab in the text") << "2026-12-14 10:45\tobyavleniya/a.wav\tодин\tдва" << true;
        QTest::newRow("yesterday") << "2026-12-13 10:45\tobyavleniya/a.wav\tвчера" << false;
        QTest::newRow("tomorrow") << "2026-12-15 10:45\tobyavleniya/a.wav\tзавтра" << false;
        QTest::newRow("up and out") << "2026-12-14 10:45\tobyavleniya/../setting.ini\t" << false;
        QTest::newRow("a deeper folder") << "2026-12-14 10:45\tsound/announce/x/y.mp3\t" << false;
        QTest::newRow("an absolute path") << "2026-12-14 10:45\t/etc/passwd\t" << false;
        QTest::newRow("another folder") << "2026-12-14 10:45\tsound/1/begin/a.mp3\t" << false;
        QTest::newRow("a backslash") << "2026-12-14 10:45\tobyavleniya\\..\\setting.ini\t" << false;
        QTest::newRow("no time") << "10:45\tobyavleniya/a.wav\t" << false;
        QTest::newRow("no file") << "2026-12-14 10:45" << false;
    }
    void keptLines()
    {
        QFETCH(QString, line);
        QFETCH(bool, kept);
        const KeptAnnouncements k = readAnnouncementLines({line}, QDate(2026, 12, 14));
        QCOMPARE(k.today.size(), kept ? 1 : 0);
        QCOMPARE(k.dropped.size(), kept ? 0 : 1);
        if (kept) {
            QCOMPARE(k.today[0].at, QDateTime(QDate(2026, 12, 14), QTime(10, 45)));
            QVERIFY(!ProgramPaths("/school").announcementFile(k.today[0].file).isEmpty());
        }
    }

    // Written as the program's files are (Windows-1251, CR LF) and read back the same, by time;
    // no more than a day's worth.
    void fileRoundTrip()
    {
        QTemporaryDir dir;
        const QDate today(2026, 12, 14);
        const QList<Announcement> list{{QDateTime(today, QTime(12, 5)), "sound/announce/b.mp3", {}, 0},
                                       {QDateTime(today, QTime(9, 30)), "obyavleniya/a.wav", "Внимание; \"кавычки\" $(x)", 0}};
        const QString file = dir.filePath("obyavleniya.ini");
        QVERIFY(writeAnsiLines(file, announcementLines(list)).isEmpty());
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.endsWith("\r\n"));
        QVERIFY(bytes.contains(toAnsi("Внимание")));
        const KeptAnnouncements k = readAnnouncementLines(readAnsiLines(file).lines, today);
        QCOMPARE(k.today.size(), 2);
        QCOMPARE(k.today[0], list[1]);
        QCOMPARE(k.today[1], list[0]);

        QStringList many;
        for (int i = 0; i < kMaxAnnouncements + 3; ++i)
            many << announcementLines({{QDateTime(today, QTime(8, 0).addSecs(60 * i)), "obyavleniya/a.wav", "x", 0}});
        const KeptAnnouncements capped = readAnnouncementLines(many, today);
        QCOMPARE(capped.today.size(), kMaxAnnouncements);
        QCOMPARE(capped.dropped.size(), 3);
    }

    // The music goes down to a fifth in 0.3 s and back up as fast, from wherever it was.
    void ducking_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("ducked");
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("level");
        QTest::newRow("going down") << 1000 << true << 0 << 1000;
        QTest::newRow("half way down") << 1000 << true << 150 << 600;
        QTest::newRow("down") << 1000 << true << 300 << 200;
        QTest::newRow("stays down") << 1000 << true << 60000 << 200;
        QTest::newRow("back up") << 200 << false << 300 << 1000;
        QTest::newRow("up from half way") << 600 << false << 150 << 800;
        QTest::newRow("a clock set back") << 1000 << true << -5000 << 1000;
    }
    void ducking()
    {
        QFETCH(int, from);
        QFETCH(bool, ducked);
        QFETCH(int, ms);
        QFETCH(int, level);
        QCOMPARE(duckLevel(from, ducked, ms), level);
    }

    // A bell is looked for over the guard, the chime and the announcement's own length.
    void lookAhead()
    {
        QCOMPARE(announcementLookAhead(0), kBellGuardSeconds + kChimeSeconds);
        QCOMPARE(announcementLookAhead(20001), kBellGuardSeconds + kChimeSeconds + 21);
    }

    // A WAV's length from its header: the size it gives, or the file's rest when an engine left it open.
    void wavLength()
    {
        const QByteArray wav = zvtest::toneWav(1.5, 440, 22050, 1000);
        QCOMPARE(wavLengthMs(wav.left(4096), wav.size()), 1500);
        QByteArray open = wav;
        qToLittleEndian<quint32>(0xffffffffu, open.data() + 40);
        QCOMPARE(wavLengthMs(open.left(4096), open.size()), 1500);
        QCOMPARE(wavLengthMs("ID3\x03garbage", 1000), 0);
        QCOMPARE(wavLengthMs(wav.left(20), wav.size()), 0);
    }

    // What an engine gets: one line, no control characters, within the cap; or why not.
    void text_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("spoken");
        QTest::addColumn<bool>("refused");
        QTest::newRow("plain") << "Педсовет в 15:00." << "Педсовет в 15:00." << false;
        QTest::newRow("lines and tabs") << "  Внимание!\r\n\tПерерыв\u2028окончен  " << "Внимание! Перерыв окончен" << false;
        QTest::newRow("shell-like") << "\"; rm -rf ~; $(id) `id` | x && y'" << "\"; rm -rf ~; $(id) `id` | x && y'" << false;
        QTest::newRow("control characters") << QString("а\x01б\x1b[31mв\x07г\u202Eд\x7f") << "аб[31mвгд" << false;
        QTest::newRow("a NUL") << QString::fromUtf16(u"до\0после", 8) << "допосле" << false;
        QTest::newRow("at the cap") << QString(kMaxSpeechChars, QChar(u'а')) << QString(kMaxSpeechChars, QChar(u'а')) << false;
        QTest::newRow("over the cap") << QString(kMaxSpeechChars + 1, QChar(u'а')) << "" << true;
        QTest::newRow("100 kB") << QString(100 * 1024, QChar(u'x')) << "" << true;
        QTest::newRow("nothing") << " \r\n\t" << "" << true;
        QTest::newRow("only controls") << QString("\x01\x02\x03") << "" << true;
    }
    void text()
    {
        QFETCH(QString, typed);
        QFETCH(QString, spoken);
        QFETCH(bool, refused);
        const SpeechText t = speechText(typed);
        QCOMPARE(t.text, spoken);
        QCOMPARE(!t.refusal.isEmpty(), refused);
    }

    // RHVoice first, espeak-ng's Russian voice next; the text is never an argument.
    void engines()
    {
        const auto findIn = [](const QStringList &installed) {
            return [installed](const QString &p) { return installed.contains(p) ? "/usr/bin/" + p : QString(); };
        };
        const QList<SpeechEngine> both = speechEngines(findIn({"RHVoice-test", "espeak-ng"}), "/school/obyavleniya/a.wav");
        QCOMPARE(both.size(), 2);
        QCOMPARE(both[0].program, QString("/usr/bin/RHVoice-test"));
        QVERIFY(both[0].arguments.contains("/school/obyavleniya/a.wav"));
        QCOMPARE(both[1].program, QString("/usr/bin/espeak-ng"));
        QVERIFY(both[1].arguments.contains("--stdin"));
        QCOMPARE(both[1].arguments.mid(0, 2), (QStringList{"-v", "ru"}));
        QCOMPARE(speechEngines(findIn({"espeak-ng"}), "a.wav").size(), 1);
        QVERIFY(speechEngines(findIn({}), "a.wav").isEmpty());
        QVERIFY(noSpeechEngineText().startsWith("Синтез речи не установлен: "));
        QVERIFY(noSpeechEngineText().contains("espeak-ng"));
        QVERIFY(noSpeechEngineText().contains("rhvoice"));
    }
};

QTEST_GUILESS_MAIN(TstAnnouncement)
#include "tst_announcement.moc"
