/*
 * Runs the settings window together with the strip window, shared state, sound and program folder
 * that AppRig sets up. A typical test puts files and setting.ini lines in place, calls start(),
 * works the controls, then checks the widgets, the shared data and the bytes on disk. Files must
 * be there before start(), because that is when the settings and the scheme list are loaded.
 * setting.ini is read by position, so the indexes into the line lists below are counted from 0 and
 * one missing line would shift all that follow.
 */
#include "common/apprig.h"
#include "settings/autostart.h"
#include "settings/toggleswitch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

using namespace zv;
using zvtest::AppRig;

class TstSettingsWindow : public QObject {
    Q_OBJECT
    QTemporaryDir config;

private slots:
    // Saving with autostart on writes a desktop entry, so the configuration folder is moved to a
    // temporary place before the first test.
    void initTestCase() { qputenv("XDG_CONFIG_HOME", config.path().toUtf8()); }
    // The folder itself goes as well, and the autostart code creates it again when needed. Only
    // this folder has to be cleared by hand, as each test builds its own AppRig.
    void cleanup() { QDir(config.path()).removeRecursively(); }

    void firstStart()
    {
        AppRig rig;
        // The file b is made before a, yet a-end.mp3 is the one stored below: the first item is
        // the first by name, not by creation.
        rig.voice("end", "b-end.mp3");
        rig.voice("end", "a-end.mp3");
        // Only the end-of-lessons picker starts on its first item: lines 16 and 17 stay empty.
        rig.voice("begin", "begin.mp3");
        rig.voice("peremena", "peremena.mp3");
        rig.start();
        // With no setting.ini present, start() writes one with 21 lines of defaults. Volumes are 0
        // and the address and port are empty.
        QCOMPARE(rig.settingBytes(), QByteArray("0\r\n0\r\n1\r\n\r\n\r\n1\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n1\r\n1\r\n"
                                                "\r\n\r\na-end.mp3\r\n0\r\n0\r\n0\r\n"));
        for (const char *folder : {"local", "server", "music"})
            QVERIFY(QFileInfo(rig.folder.file(folder)).isDir());
        QVERIFY(rig.form3->ToggleSwitch1->isChecked());   // local
        QCOMPARE(rig.shared.dir_spis, QString("local"));
        QCOMPARE(rig.form1->stripText(), QString("Список звонков пуст"));
        QVERIFY(rig.form1->isHidden());
        // There are no bells to ring, so the timer stays off and the strip hidden.
        QVERIFY(!rig.form1->Timer2.isEnabled());
        QVERIFY(rig.form3->RadioButton2->isChecked());
        QVERIFY(!rig.form3->ComboBox3->isEnabled());
        QCOMPARE(rig.form3->Label14->text(), QString("Оповещение - 0"));
        QVERIFY(rig.messages().isEmpty());
    }

    void emptyFile()
    {
        AppRig rig;
        rig.voice("begin", "x.mp3");
        rig.voice("begin", "y.mp3");
        rig.settings({});
        // Set before start() so that the later check means something: a file without a colour line
        // must leave the current colour alone.
        rig.form1->setTextColour(StripWindow::kNearBlack);
        rig.start();
        // An empty file is not the same as no file. Missing lines fall back to server mode and
        // volume 100, whereas a first start chooses local mode and volume 0.
        QVERIFY(!rig.form3->ToggleSwitch1->isChecked());   // server
        QCOMPARE(rig.form1->stripText(), QString("Не указаны данные сервера\r\nПроверьте настройки"));
        QVERIFY(rig.form1->N3->isEnabled() && rig.form1->N6->isEnabled());
        QVERIFY(!rig.form3->CheckBox1->isChecked());
        QVERIFY(rig.form3->sRadioButton4->isChecked());
        QCOMPARE(rig.form1->textColour(), StripWindow::kNearBlack);   // unchanged
        QVERIFY(rig.form1->isHidden());
        QCOMPARE(rig.form3->ScrollBar1->value(), 100);
        QCOMPARE(rig.form3->Label14->text(), QString("Оповещение - 10"));
        QCOMPARE(rig.form3->Label15->text(), QString("Музыка - 10"));
        QVERIFY(rig.form3->RadioButton2->isChecked());
        QCOMPARE(rig.form3->ComboBox1->currentText(), QString("x.mp3"));
        QVERIFY(!rig.form3->CheckBox5->isChecked() && !rig.form3->CheckBox6->isChecked());
        QVERIFY(rig.form3->sGroupBox4->isHidden());
        QVERIFY(rig.form3->GroupBox3->isHidden());
        QCOMPARE(rig.settingBytes(), QByteArray());   // reading writes nothing
    }

    void localSchoolDay()
    {
        AppRig rig;
        rig.folder.scheme("Основное", {"8:00-8:45", "8:55-9:40", "10:00-10:45"});
        rig.folder.scheme("Суббота", {"9:00-9:40"});
        rig.folder.list({"Основное", "Суббота"});
        rig.settings(zvtest::localSettings());
        rig.start();
        QVERIFY(rig.form1->isVisible());
        QVERIFY(rig.form1->Timer2.isEnabled());
        // Scheme numbers count from 1, while rows in the list view count from 0.
        QCOMPARE(rig.shared.shem_num, 1);
        QCOMPARE(rig.shared.zvon.start(3, 1), QString("10:00"));
        QCOMPARE(rig.shared.shema.at(1, 1), QString("8"));
        QCOMPARE(rig.form3->sListView2->currentIndex().row(), 0);
        QCOMPARE(rig.shared.spisok.stringList(), QStringList({"Основное", "Суббота"}));
        // Image1 and Image2 are the arrows for white text, Image3 and Image4 those for black.
        // isVisibleTo asks about the widget's own state, whether or not its window is on screen.
        QVERIFY(rig.form1->Image1->isVisibleTo(rig.form1.get()) && rig.form1->Image2->isVisibleTo(rig.form1.get()));
        QVERIFY(rig.form1->Image3->isHidden() && rig.form1->Image4->isHidden());
        QVERIFY(!rig.form1->N3->isEnabled());
        QVERIFY(rig.form3->sGroupBox4->isVisibleTo(rig.form3.get()));
        QVERIFY(rig.form3->GroupBox3->isVisibleTo(rig.form3.get()));
        rig.form1->Timer2Timer(rig.now);
        // The rig's clock stands in the third lesson, 10:00 to 10:45. With 13 minutes left, that
        // is about 10:32.
        QCOMPARE(rig.form1->stripText(), QString("Основное\r\nИдет 3 урок. До конца 13 мин. в 10:45"));
    }

    void badVolumeLoadsTheRest()
    {
        AppRig rig;
        rig.folder.scheme("A", {"8:00-8:45"});
        rig.folder.list({"A"});
        QStringList lines = zvtest::localSettings();
        // Index 9 is the announcement volume. Text that is no number gives 100, and reading goes
        // on: index 10 still yields 500 and index 19 still ticks CheckBox6.
        lines[9] = "громко";
        lines[19] = "1";
        rig.settings(lines);
        rig.start();
        QCOMPARE(rig.form3->ScrollBar1->value(), 100);
        QCOMPARE(rig.form3->ScrollBar2->value(), 500);
        QVERIFY(rig.form3->CheckBox6->isChecked());
        QVERIFY(rig.form1->Timer2.isEnabled());   // the bells run
    }

    void volumeLabels_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("label");
        // The label shows the bar's value divided by 10 with the remainder dropped, so 55 gives 5
        // and 5 gives 0. Values outside 0 to 1000 are pulled to the nearer end first: 5000 shows
        // 100 and -3 shows 0.
        QTest::newRow("1000") << "1000" << "Оповещение - 100";
        QTest::newRow("5") << "5" << "Оповещение - 0";
        QTest::newRow("55") << "55" << "Оповещение - 5";
        QTest::newRow("5000") << "5000" << "Оповещение - 100";
        QTest::newRow("-3") << "-3" << "Оповещение - 0";
    }
    void volumeLabels()
    {
        QFETCH(QString, line);
        QFETCH(QString, label);
        AppRig rig;
        QStringList lines = zvtest::localSettings();
        lines[9] = line;
        rig.settings(lines);
        rig.start();
        QCOMPARE(rig.form3->Label14->text(), label);
    }

    void soundPickers_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("previewEnabled");
        QTest::newRow("stored name chosen") << QStringList{"a.mp3", "b.mp3"} << "2" << "b.mp3" << 1 << true;
        QTest::newRow("stored name gone: first") << QStringList{"a.mp3", "b.mp3"} << "2" << "c.mp3" << 0 << true;
        // In random mode the stored file stays selected, so it is still there when the user goes
        // back to a fixed sound, but the picker and its preview button are disabled.
        QTest::newRow("random disables") << QStringList{"a.mp3", "b.mp3"} << "1" << "b.mp3" << 1 << false;
        // Subfolders are listed too, and a stored name carries no folder. Both a.mp3 files match,
        // and the later one, index 2, wins.
        QTest::newRow("equal names: the last") << QStringList{"a.mp3", "b.mp3", "sub/a.mp3"} << "2" << "a.mp3" << 2 << true;
        QTest::newRow("empty folder") << QStringList{} << "2" << "a.mp3" << -1 << false;
    }
    void soundPickers()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, mode);
        QFETCH(QString, stored);
        QFETCH(int, index);
        QFETCH(bool, previewEnabled);
        AppRig rig;
        for (const QString &f : files)
            rig.voice("peremena", f);
        QStringList lines = zvtest::localSettings();
        // Index 13 is the mode of the break sound, "1" for random and "2" for a chosen file; index
        // 16 is the file's name.
        lines[13] = mode;
        lines[16] = stored;
        rig.settings(lines);
        rig.start();
        QCOMPARE(rig.form3->ComboBox2->currentIndex(), index);
        // The picker follows the mode alone, so it stays enabled even for an empty folder. The
        // preview button also needs a file to play.
        QCOMPARE(rig.form3->ComboBox2->isEnabled(), mode == "2");
        QCOMPARE(rig.form3->SpeedButton5->isEnabled(), previewEnabled);
        QCOMPARE(rig.form3->RadioButton3->isChecked(), mode == "2");
    }

    void saveAndReload()
    {
        AppRig rig;
        rig.voice("begin", "a.mp3");
        rig.folder.scheme("A", {"8:00-8:45"});
        rig.folder.list({"A"});
        rig.settings(zvtest::localSettings());
        rig.start();
        // The controls are changed directly and nothing is written until the save button is
        // clicked. The checks that follow cover the file first, then what the rest of the program
        // took over from it.
        SettingsWindow &f = *rig.form3;
        f.sEdit2->setText("10.0.0.5");
        f.sEdit3->setText("7000");
        f.sRadioButton2->setChecked(true);
        f.CheckBox4->setChecked(true);
        f.CheckBox5->setChecked(true);
        f.ScrollBar2->setValue(1000);
        f.RadioButton1->click();
        QTest::mouseClick(f.sSpeedButton5, Qt::LeftButton);
        // Lines nobody touched must survive the save: the announcement volume at index 9 is still
        // 800. Index 5 is the text colour, where "2" means black, and index 18 is autostart.
        QCOMPARE(zv::readAnsiLines(f.settingPath()).lines,
                 QStringList({"0", "1", "1", "10.0.0.5", "7000", "2", "0", "1", "0", "800", "1000", "1", "2", "1", "1",
                              "a.mp3", "", "", "1", "0", "0"}));
        QCOMPARE(rig.shared.nul_ur, 1);
        QCOMPARE(rig.shared.ip_serv, QString("10.0.0.5"));
        QCOMPARE(rig.form1->textColour(), StripWindow::kNearBlack);
        QVERIFY(rig.form1->Image3->isVisibleTo(rig.form1.get()));
        QVERIFY(rig.form1->Image1->isHidden());
        QCOMPARE(rig.form3->Label15->text(), QString("Музыка - 100"));
        QVERIFY(rig.form1->Timer2.isEnabled());
        // The entry belongs to the running test program, because the window registers its own
        // executable.
        const QString entry = autostartEntryPath(QCoreApplication::applicationFilePath());
        QVERIFY(QFile::exists(entry));
        f.CheckBox5->setChecked(false);
        QTest::mouseClick(f.sSpeedButton5, Qt::LeftButton);
        QVERIFY(!QFile::exists(entry));
        QVERIFY(rig.messages().isEmpty());
    }

    void musicOffStopsTheMusicOnSave()
    {
        AppRig rig;
        QStringList lines = zvtest::localSettings();
        // Index 8 turns the music on. Starting with it on must not touch the sound by itself, or
        // the "stop" found later would prove nothing.
        lines[8] = "1";
        rig.settings(lines);
        rig.start();
        QVERIFY(rig.sound.calls.isEmpty());
        rig.form3->CheckBox3->setChecked(false);
        rig.form3->sSpeedButton5Click();
        QVERIFY(rig.sound.calls.contains("stop"));
    }

    void announcementsOffHideTheSoundGroup()
    {
        AppRig rig;
        QStringList lines = zvtest::localSettings();
        // Index 1 switches the announcements. When they are off, the groups that choose sounds and
        // volumes have no use and are hidden.
        lines[1] = "0";
        rig.settings(lines);
        rig.start();
        QVERIFY(rig.form3->sRadioButton3->isChecked());
        QVERIFY(rig.form3->sGroupBox4->isHidden());
        QVERIFY(rig.form3->GroupBox3->isHidden());
    }

    void unwritableFolderRunsOnDefaults()
    {
        QTemporaryDir tmp;
        // A plain file takes the place of the parent folder. Creating anything below it fails even
        // for an administrator, which a test based on permissions could not promise.
        QFile blocker(tmp.filePath("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        AppRig rig(tmp.filePath("file/program"));   // a folder that cannot exist
        rig.start();
        QVERIFY(!QFile::exists(tmp.filePath("file/program/setting.ini")));
        // These are the same defaults as on a first start, now held in memory only.
        QVERIFY(rig.form3->ToggleSwitch1->isChecked());
        QCOMPARE(rig.form1->stripText(), QString("Список звонков пуст"));
        // One message, in Russian, naming everything that failed.
        const QStringList shown = rig.messages();
        // Several things fail at once, but the user gets a single message that lists them.
        QCOMPARE(shown.size(), 1);
        for (const char *what : {"setting.ini", "server", "local", "music", "недоступна"})
            QVERIFY2(shown[0].contains(QString::fromUtf8(what)), qPrintable(shown[0]));
        // The pattern finds English phrases such as "Permission denied", so a system error text
        // passed on untranslated fails the test.
        QVERIFY2(!shown[0].contains(QRegularExpression("[A-Z][a-z]+ [a-z]+")), qPrintable(shown[0]));
    }

    void blockedFolderIsNamed()
    {
        AppRig rig;
        rig.settings(zvtest::localSettings());
        // A file named music keeps the folder of that name from being created, while local and
        // server can still be made.
        QFile blocker(rig.folder.file("music"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        rig.start();
        const QStringList shown = rig.messages();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].contains("music") && !shown[0].contains("local"), qPrintable(shown[0]));
        QVERIFY2(!shown[0].contains("по умолчанию"), qPrintable(shown[0]));   // setting.ini was read
    }

    void failedSaveKeepsFileAndBells()
    {
        AppRig rig;
        rig.folder.scheme("A", {"8:00-8:45"});
        rig.folder.list({"A"});
        rig.settings(zvtest::localSettings());
        rig.start();
        // The save goes through a temporary file beside setting.ini; a folder of that name blocks it.
        QVERIFY(QFile::remove(rig.folder.file("setting.ini")));
        // The file has to go first, since a folder cannot be created under a name already in use.
        // The settings were loaded by then, so only the save is hit.
        QVERIFY(QDir(rig.folder.path()).mkdir("setting.ini"));
        rig.form3->CheckBox6->setChecked(true);
        rig.form3->sSpeedButton5Click();
        // A failed save must not leave the window half locked or the bells stopped: the timer runs
        // on, the group stays enabled and one message appears.
        QVERIFY(rig.form1->Timer2.isEnabled());
        QVERIFY(rig.form3->CheckBox6->isChecked());   // the user's choice is not thrown away
        QVERIFY(rig.form3->sGroupBox5->isEnabled());
        QCOMPARE(rig.messages().size(), 1);
    }

    // A reloaded list shows the arrows of the colour chosen in the window.
    void listReloadTakesTheChosenColour()
    {
        AppRig rig;
        rig.folder.scheme("A", {"8:00-8:45"});
        rig.folder.list({"A"});
        rig.settings(zvtest::localSettings());   // white text
        rig.start();
        QVERIFY(rig.form1->Image1->isVisibleTo(rig.form1.get()));
        // The colour is picked but not saved, so setting.ini still says white. The reload has to
        // take the colour from the radio button, not from the file.
        rig.form3->sRadioButton2->click();   // "Черный"
        rig.form1->N5Click();                // "Обновить"
        QVERIFY(rig.form1->Image3->isVisibleTo(rig.form1.get()) && rig.form1->Image4->isVisibleTo(rig.form1.get()));
        QVERIFY(rig.form1->Image1->isHidden() && rig.form1->Image2->isHidden());
    }

    // Only an IPv4 address is kept; anything else is cleared with a word beside the field.
    void serverAddress_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("notice");
        QTest::newRow("an address") << "10.0.0.5" << "10.0.0.5" << false;
        QTest::newRow("a host name") << "school.lan" << "" << true;
        QTest::newRow("an address and a port") << "10.0.0.5:8080" << "" << true;
        QTest::newRow("nothing") << "" << "" << false;
    }
    void serverAddress()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(bool, notice);
        AppRig rig;
        rig.settings(zvtest::localSettings());
        rig.start();
        rig.form3->openSettings();
        // Key clicks add to what the field already holds, so the exact comparison below also
        // relies on the test settings having no address.
        QTest::keyClicks(rig.form3->sEdit2, typed);
        QTest::mouseClick(rig.form3->sSpeedButton5, Qt::LeftButton);
        QCOMPARE(rig.form3->sEdit2->text(), stored);
        // value() gives an empty string when the line is missing, where indexing with [] would
        // stop the program.
        QCOMPARE(zv::readAnsiLines(rig.form3->settingPath()).lines.value(3), stored);
        QCOMPARE(rig.form3->addressNotice->isVisibleTo(rig.form3.get()), notice);
        QVERIFY(rig.messages().isEmpty());   // nothing waits for a click while bells are due
        if (!notice)
            return;
        // The field has been cleared by now, so the notice repeats the rejected text to show the
        // user what was wrong.
        QVERIFY(rig.form3->addressNotice->text().contains("«" + typed + "»"));
        QVERIFY(rig.form3->addressNotice->text().contains("IP-адрес"));
        QTest::keyClicks(rig.form3->sEdit2, "1");   // typing again puts it away
        QVERIFY(rig.form3->addressNotice->isHidden());
    }

    // The volume bars are reached and moved with the keyboard, after the options.
    void volumeBarsTakeTheKeyboard()
    {
        AppRig rig;
        rig.settings(zvtest::localSettings());
        rig.start();
        rig.form3->openSettings();
        // Key focus exists only in an active window. Without this and the wait below,
        // focusWidget() could return null.
        QApplication::setActiveWindow(rig.form3.get());
        QVERIFY(QTest::qWaitForWindowActive(rig.form3.get()));
        rig.form3->CheckBox7->setFocus();
        QCOMPARE(QApplication::focusWidget(), rig.form3->CheckBox7);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), rig.form3->ScrollBar1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), rig.form3->ScrollBar2);
        const int volume = rig.form3->ScrollBar2->value();
        QTest::keyClick(rig.form3->ScrollBar2, Qt::Key_Right);
        // One arrow key moves the bar by 10, which is one step on the label: 500 becomes 510 and
        // the label goes from 50 to 51.
        QCOMPARE(rig.form3->ScrollBar2->value(), volume + 10);
        QCOMPARE(rig.form3->Label15->text(), QString("Музыка - %1").arg((volume + 10) / 10));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), rig.form3->ScrollBar1);
    }

    void closing_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("empty list, other text") << QStringList{} << "x" << "Список звонков пуст";
        // The waiting and server texts say more than "the list is empty", so closing the window
        // leaves them in place. Other text is replaced when there are no schemes.
        QTest::newRow("empty list keeps waiting text") << QStringList{} << "Ожидание подключения ..." << "Ожидание подключения ...";
        QTest::newRow("empty list keeps server text") << QStringList{} << "Не указаны данные сервера\r\nПроверьте настройки"
                                                      << "Не указаны данные сервера\r\nПроверьте настройки";
        QTest::newRow("schemes: text stays") << QStringList{"A", "B"} << "x" << "x";
    }
    void closing()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, before);
        QFETCH(QString, after);
        AppRig rig;
        rig.folder.scheme("A", {"8:00-8:45"});
        rig.folder.scheme("B", {"9:00-9:45"});
        rig.folder.list(names);
        QStringList lines = zvtest::localSettings();
        lines[5] = "2";   // black text
        rig.settings(lines);
        rig.start();
        rig.form3->openSettings();
        // Stopped by hand so the test can tell whether closing starts the timer again. That
        // happens only when the list has schemes.
        rig.form1->Timer2.setEnabled(false);
        if (!names.isEmpty())
            rig.form3->sListView2->setCurrentIndex(rig.shared.spisok.index(1));
        rig.form1->setStripText(before);
        rig.form3->close();
        QVERIFY(rig.form3->isHidden());
        QCOMPARE(rig.form1->stripText(), after);
        QCOMPARE(rig.form1->Timer2.isEnabled(), !names.isEmpty());
        QCOMPARE(rig.form1->Image3->isVisibleTo(rig.form1.get()), !names.isEmpty());
        QVERIFY(rig.form1->Image1->isHidden());
        if (!names.isEmpty()) {
            // Closing has switched from A to B: the number is row 1 plus 1, and the first lesson
            // now starts at 9:00 instead of 8:00.
            QCOMPARE(rig.shared.shem_num, 2);
            QCOMPARE(rig.shared.zvon.start(1, 1), QString("9:00"));
        }
    }

    void listNameOutsideTheFolderIsNotRead()
    {
        AppRig rig;
        rig.folder.scheme("A", {"8:00-8:45"});
        // This is a complete scheme lying one level above the folder of local schemes, just where
        // "../secret" leads. Because it exists and could be read, an empty start time shows that
        // the name was refused and not merely that a file was absent.
        QVERIFY(zv::writeAnsiLines(rig.folder.file("secret.ini"), zvtest::ProgramFolder::everyDay("7:00-7:45")).isEmpty());
        rig.folder.list({"../secret"});
        rig.settings(zvtest::localSettings());
        rig.start();
        QCOMPARE(rig.shared.zvon.start(1, 1), QString());
        QCOMPARE(rig.messages().size(), 1);
    }
};

// Widgets need a QApplication, which QTEST_MAIN creates here.
QTEST_MAIN(TstSettingsWindow)
#include "tst_settingswindow.moc"
