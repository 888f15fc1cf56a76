/*
 * Checks how settings travel between the Settings structure and two text files. setting.ini has a
 * fixed number of lines whose meaning depends on position alone, while options.ini has key=value
 * lines for the options added beside it. The tests cover parsing and writing of both, the checks
 * on a typed server address and port, and the choice of voice among those present. The last test
 * runs SettingsStore over a real folder, where a missing options.ini and an unreadable one must
 * give different results.
 */
#include "core/settingsfile.h"
#include "core/settingsstore.h"

#include "core/textfile.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace zv;

class TstSettingsFile : public QObject {
    Q_OBJECT
private slots:
    void firstStartLines()
    {
        Settings s;
        s.sound[2] = "zvonok1.mp3";   // the first end-of-lessons voice, when there is one
        QCOMPARE(settingLines(s), QStringList({"0", "0", "1", "", "", "1", "0", "0", "0", "0", "0", "0", "1", "1", "1", "",
                                               "", "zvonok1.mp3", "0", "0", "0"}));
    }

    void emptyFile()
    {
        const Settings s = parseSettingLines({});
        QVERIFY(!s.local);          // server
        QVERIFY(!s.announce);
        QVERIFY(!s.voice);          // "Звонок"
        QCOMPARE(s.ip, QString());
        // Only "1" and "2" name a colour; anything else asks for no change.
        QCOMPARE(s.colour, TextColour::Unchanged);
        QVERIFY(!s.sidePanel && !s.strip && !s.music && !s.zeroLesson);
        QCOMPARE(s.bellVolume, 100);
        QCOMPARE(s.musicVolume, 100);
        QCOMPARE(s.chosen, (std::array<bool, 3>{false, false, false}));   // "Случайное"
        QVERIFY(!s.autostart && !s.inTurn && !s.breakInstead);
    }

    void roundTrip()
    {
        // The two volumes differ from each other, and so do the three sound names, so lines
        // swapped on one side would show.
        Settings s;
        s.local = false;
        s.announce = s.music = s.strip = s.zeroLesson = s.autostart = s.inTurn = s.breakInstead = true;
        s.voice = false;
        s.ip = "192.168.1.10";
        s.port = "5000";
        s.colour = TextColour::Black;
        // 1000 is the top of the allowed range and has to come back unreduced.
        s.bellVolume = 1000;
        s.musicVolume = 5;
        s.chosen = {true, false, true};
        s.sound = {"a.mp3", "b.mp3", "c.mp3"};
        const QStringList lines = settingLines(s);
        QCOMPARE(lines.size(), kSettingLines);
        QCOMPARE(parseSettingLines(lines), s);
    }

    // Every value is compared as the whole line: anything but the expected text takes the other meaning.
    void anythingElse_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("value");
        QTest::newRow("line 1 \"0\" is local") << 1 << "0" << "local" << 1;
        QTest::newRow("line 1 \"1\" is server") << 1 << "1" << "local" << 0;
        QTest::newRow("line 1 \" 0\" is server") << 1 << " 0" << "local" << 0;
        QTest::newRow("line 1 other is server") << 1 << "local" << "local" << 0;
        QTest::newRow("line 2 \"1\"") << 2 << "1" << "announce" << 1;
        QTest::newRow("line 2 \"yes\"") << 2 << "yes" << "announce" << 0;
        QTest::newRow("line 3 \"1\" voice") << 3 << "1" << "voice" << 1;
        QTest::newRow("line 3 \"2\" bell") << 3 << "2" << "voice" << 0;
        QTest::newRow("line 3 other bell") << 3 << "x" << "voice" << 0;
        QTest::newRow("line 6 \"1\" white") << 6 << "1" << "colour" << 1;
        QTest::newRow("line 6 \"2\" black") << 6 << "2" << "colour" << 2;
        QTest::newRow("line 6 other unchanged") << 6 << "3" << "colour" << 0;
        QTest::newRow("line 8 \"1 \" off") << 8 << "1 " << "strip" << 0;
        QTest::newRow("line 9 \"1\"") << 9 << "1" << "music" << 1;
        QTest::newRow("line 12 \"1\"") << 12 << "1" << "zeroLesson" << 1;
        // These lines use "2" for chosen and "1" for random, so the "1" that turns other switches
        // on leaves this one off.
        QTest::newRow("line 13 \"2\" chosen") << 13 << "2" << "chosen0" << 1;
        QTest::newRow("line 13 \"1\" random") << 13 << "1" << "chosen0" << 0;
        QTest::newRow("line 15 other random") << 15 << "Выбранное" << "chosen2" << 0;
        QTest::newRow("line 19 \"1\"") << 19 << "1" << "autostart" << 1;
        QTest::newRow("line 20 \"1\"") << 20 << "1" << "inTurn" << 1;
        QTest::newRow("line 21 \"0\"") << 21 << "0" << "breakInstead" << 0;
    }
    void anythingElse()
    {
        QFETCH(int, line);
        QFETCH(QString, text);
        QFETCH(QString, field);
        QFETCH(int, value);
        // All other lines are empty, so a value of 1 or 2 can come only from the line under test,
        // or from a field whose empty line already means that.
        QStringList lines(kSettingLines, QString());
        // Rows count lines from 1 as a person would; the list counts from 0.
        lines[line - 1] = text;
        const Settings s = parseSettingLines(lines);
        const QMap<QString, int> got{{"local", s.local},       {"announce", s.announce},   {"voice", s.voice},
                                     {"colour", int(s.colour)},     {"strip", s.strip},         {"music", s.music},
                                     {"zeroLesson", s.zeroLesson}, {"chosen0", s.chosen[0]}, {"chosen2", s.chosen[2]},
                                     {"autostart", s.autostart}, {"inTurn", s.inTurn},     {"breakInstead", s.breakInstead}};
        // A field name absent from the map gives -1 and fails, where the usual 0 could pass
        // unnoticed.
        QCOMPARE(got.value(field, -1), value);
    }

    void volume_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("volume");
        QTest::newRow("empty counts as 100") << "" << 100;
        QTest::newRow("1000") << "1000" << 1000;
        QTest::newRow("5") << "5" << 5;
        // Whole numbers are held between 0 and 1000, so 5000 gives 1000 and -3 gives 0.
        QTest::newRow("limited to 1000") << "5000" << 1000;
        QTest::newRow("limited to 0") << "-3" << 0;
        // Too large for a 32-bit integer, yet it still counts as a large number and gives 1000,
        // not the 100 used for text that is no number.
        QTest::newRow("huge") << "99999999999999" << 1000;
        QTest::newRow("not a number takes 100") << "громко" << 100;
        // Only whole numbers count; the fraction is not rounded to 50.
        QTest::newRow("fraction takes 100") << "50.5" << 100;
    }
    void volume()
    {
        QFETCH(QString, text);
        QFETCH(int, volume);
        QCOMPARE(parseVolume(text), volume);
    }

    void badVolumeStillLoadsTheRest()
    {
        QStringList lines = settingLines(Settings{});
        lines[9] = "abc";
        lines[10] = "300";
        lines[19] = "1";
        const Settings s = parseSettingLines(lines);
        QCOMPARE(s.bellVolume, 100);
        QCOMPARE(s.musicVolume, 300);
        QVERIFY(s.inTurn);
    }

    void soundNamesAsStored()
    {
        QStringList lines(kSettingLines, QString());
        // The leading blank is part of the file's name; trimming it would give a name that matches
        // no file.
        lines[15] = " звонок 1.mp3";
        QCOMPARE(parseSettingLines(lines).sound[0], QString(" звонок 1.mp3"));
    }

    // What "Сохранить" keeps of the server's address and port.
    void serverChecks_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("savedIp");
        QTest::addColumn<QString>("savedPort");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("notice");
        QTest::newRow("address and port") << "10.0.0.5" << "7000" << "10.0.0.5" << "7000" << false << false;
        QTest::newRow("nothing typed") << "" << "" << "" << "" << false << false;
        // Text that is no number is dropped without a word, while a number outside 1 to 65535
        // refuses the settings as a whole.
        QTest::newRow("a port that is no number is dropped") << "10.0.0.5" << "7000a" << "10.0.0.5" << "" << false << false;
        QTest::newRow("port 0 refused") << "10.0.0.5" << "0" << "" << "" << true << false;
        QTest::newRow("port past 65535 refused") << "10.0.0.5" << "65536" << "" << "" << true << false;
        // Only a numeric address is kept. The port is still saved, and the person gets a notice in
        // place of a refusal.
        QTest::newRow("a host name is not kept") << "school.local" << "7000" << "" << "7000" << false << true;
        QTest::newRow("an octet past 255 is not kept") << "10.0.0.256" << "7000" << "" << "7000" << false << true;
    }
    void serverChecks()
    {
        QFETCH(QString, ip);
        QFETCH(QString, port);
        QFETCH(bool, refused);
        QFETCH(bool, notice);
        Settings typed;
        typed.ip = ip;
        typed.port = port;
        const SettingsCheck c = checkSettings(typed);
        QCOMPARE(!c.refusal.isEmpty(), refused);
        // After a refusal there are no settings to look at, so the saved columns of those rows are
        // mere fillers.
        if (refused)
            return;
        QTEST(c.settings.ip, "savedIp");
        QTEST(c.settings.port, "savedPort");
        QCOMPARE(!c.addressNotice.isEmpty(), notice);
        // The notice has to quote the address as it was typed, because the saved one is now empty.
        if (notice)
            QVERIFY(c.addressNotice.contains("«" + ip + "»"));
    }

    // The voice in force: the last of the list with the stored name, else the list's first.
    void voiceInForce_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("index");
        // Positions count from 0, and -1 stands for an empty list only: a name not found still
        // gives the first voice.
        QTest::newRow("found") << QStringList{"a.mp3", "b.mp3"} << "b.mp3" << 1;
        QTest::newRow("the last of equal names") << QStringList{"a.mp3", "b.mp3", "a.mp3"} << "a.mp3" << 2;
        QTest::newRow("missing takes the first") << QStringList{"a.mp3", "b.mp3"} << "c.mp3" << 0;
        QTest::newRow("empty name takes the first") << QStringList{"a.mp3"} << "" << 0;
        QTest::newRow("no voices") << QStringList{} << "a.mp3" << -1;
    }
    void voiceInForce()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, stored);
        QFETCH(int, index);
        QCOMPARE(voiceIndex(names, stored), index);
        Settings read;
        read.colour = TextColour::Unchanged;
        read.sound = {stored, stored, stored};
        Settings current;
        current.colour = TextColour::Black;
        // The same list serves all three moments. A stored "c.mp3" that is not in the list comes
        // out as "a.mp3", the voice that will really play, and with no voices the name becomes
        // empty.
        const Settings s = settingsInForce(read, current, {names, names, names});
        QCOMPARE(s.sound[1], index < 0 ? QString() : names[index]);
        QCOMPARE(s.colour, TextColour::Black);   // a colour line that names none keeps the colour
    }

    // options.ini: the options setting.ini has no line for.
    void extraOptions_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("levelling");
        QTest::addColumn<QString>("name");
        QTest::newRow("none: levels, no name") << QStringList() << true << QString();
        QTest::newRow("as written") << QStringList{"levelling=0", "computer_name=Каб. 12"} << false << "Каб. 12";
        // Blanks around keys and values are dropped and a run of them inside the name shrinks to
        // one. An unknown key and a line without "=" are passed over, and the lines after them
        // still count.
        QTest::newRow("blanks and unknown keys") << QStringList{" levelling = 1 ", "volume=9", "garbage", "computer_name=  Каб.  12 "}
                                                 << true << "Каб. 12";
        // The literal is split because "\x01b" would be read as one character, 0x1b. Each control
        // character turns into a blank, and the one at the end is then trimmed away, which leaves
        // "a b c".
        QTest::newRow("control characters") << QStringList{"computer_name=a\x01" "b\tc\x7f"} << true << "a b c";
        // A longer name is cut to the limit and not rejected.
        QTest::newRow("too long") << QStringList{"computer_name=" + QString(200, 'x')} << true << QString(kMaxComputerName, 'x');
    }
    void extraOptions()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, levelling);
        QFETCH(QString, name);
        Settings s;
        parseExtraOptionLines(lines, s);
        QCOMPARE(s.levelling, levelling);
        QCOMPARE(s.computerName, name);
        Settings again;
        parseExtraOptionLines(extraOptionLines(s), again);
        // Writing the cleaned values and reading them again must change nothing more, so the
        // clean-up has to be stable.
        QCOMPARE(again, s);
        QCOMPARE(settingLines(s), settingLines(Settings{}));   // setting.ini keeps its lines
    }

    // The store keeps them in options.ini; a folder without it (an older program's) levels, and
    // an options.ini that cannot be read keeps the options in force and says so.
    void storeKeepsExtraOptions()
    {
        QTemporaryDir dir;
        const SettingsStore store(dir.path(), {});
        Settings saved;
        saved.levelling = false;
        saved.computerName = "Каб. 12";
        QVERIFY(store.save(saved).isEmpty());
        QCOMPARE(readAnsiLines(dir.filePath("setting.ini")).lines.size(), kSettingLines);
        // The argument of load() is the settings now in force. Here they are fresh ones, so the
        // saved name and levelling can only have come from the files.
        QCOMPARE(store.load(Settings{}).settings, saved);

        QVERIFY(QFile::remove(dir.filePath("options.ini")));
        // The settings in force have levelling off and a name, yet a missing options.ini sets both
        // back to their defaults and reports no problem.
        SettingsLoad load = store.load(saved);
        QVERIFY(load.settings.levelling);
        QVERIFY(load.settings.computerName.isEmpty());
        QVERIFY(load.problems.isEmpty());

        QFile big(dir.filePath("options.ini"));   // over the size of any of the program's files
        QVERIFY(big.open(QIODevice::WriteOnly));
        // resize() makes the file long without writing any contents, so its size alone has to get
        // it turned down.
        QVERIFY(big.resize(2 * kMaxFileBytes));
        big.close();
        load = store.load(saved);
        // Unlike the missing file above, this one leaves levelling and the name as passed in, and
        // adds one problem that names the file.
        QCOMPARE(load.settings, saved);
        QCOMPARE(load.problems.size(), 1);
        QVERIFY2(load.problems[0].contains("options.ini"), qPrintable(load.problems[0]));
    }
};

QTEST_GUILESS_MAIN(TstSettingsFile)
#include "tst_settingsfile.moc"
