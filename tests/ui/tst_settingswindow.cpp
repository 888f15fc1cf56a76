/*
 * Drives the settings window together with the school day and the taskbar strip, and checks that a
 * choice in one place shows up in the others and in the files. A typical test fills a program
 * folder with schemes, a scheme list, voices and settings, calls start() to load them, then works
 * the controls and compares the day, the strip, the recorded sounds and the saved bytes. The files
 * have to be in place before start(), which reads them. setting.ini has no keys, so tests change
 * an option by its zero-based position in the line list.
 */
#include "common/apprig.h"
#include "common/modals.h"
#include "core/autostart.h"
#include "day/classroomstatus.h"
#include "ui/common/qttranslations.h"
#include "ui/program/placementroutine.h"
#include "ui/settings/toggleswitch.h"
#include "ui/settings/weekgrid.h"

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
#include <QSysInfo>
#include <QtTest>

using namespace zv;
using zvtest::AppRig;

// The temporary config directory is shared by all tests and emptied between them, while each test
// makes its own rig. Positions used below in the settings list: 0 source, 1 announcements, 3
// address, 4 port, 5 text colour, 7 strip, 9 and 10 the bell and music volumes, 12 to 14 the sound
// modes for begin, break and end, 15 to 17 their file names, 18 autostart, 19 playing in turn.
class TstSettingsWindow : public QObject {
    Q_OBJECT
    QTemporaryDir config;

private slots:
    // The bells, the players, the strip and the side panel follow the school day's options, and
    // every change in the window reaches it at once, before any "Сохранить".
    void optionsReachTheSchoolDayUnsaved()
    {
        AppRig rig;
        rig.folder.scheme("Основное", {"8:00-8:45"});
        rig.folder.list({"Основное"});
        rig.settings(zvtest::localSettings());
        rig.start();
        // The baseline: after loading, the day holds just what the file's lines parse to, so the
        // differences checked below come from the controls alone.
        QCOMPARE(rig.day.settings(), zv::parseSettingLines(zvtest::localSettings()));
        // The spy is attached after start() so that signals from loading are not counted. Three
        // controls are then changed once each, and a count of 3 means one signal per change, with
        // no echo from the window updating itself.
        QSignalSpy changed(&rig.day, &zv::SchoolDay::settingsChanged);
        rig.ui.announceCheck->setChecked(false);
        rig.ui.musicVolumeBar->setValue(120);
        rig.ui.sidePanelCheck->setChecked(true);
        QCOMPARE(changed.size(), 3);
        QVERIFY(!rig.day.settings().announce);
        QCOMPARE(rig.day.settings().musicVolume, 120);
        QVERIFY(rig.day.settings().sidePanel);
        // Unticked "Оповещение" silences the next bell though nothing was saved.
        rig.now = QDateTime(QDate(2026, 12, 14), QTime(8, 0, 0));
        // 8:00 is the start of the only lesson, so a bell would be due here. The recorder staying
        // empty shows that the day uses the unsaved option and not the "1" still in the file.
        rig.day.tick(rig.now);
        QCOMPARE(rig.sound.plays(), QStringList());
        rig.ui.announceCheck->setChecked(true);
        // One second past the end of the 8:00-8:45 lesson still rings its end bell. The list holds
        // only that bell, so ticking the option again does not make up for the 8:00 bell that was
        // silenced.
        rig.day.tick(QDateTime(QDate(2026, 12, 14), QTime(8, 45, 1)));
        QCOMPARE(rig.sound.plays(), QStringList({"play end"}));
        // Splitting at the line feed leaves the carriage return on each piece, hence "0\r".
        // Position 6 is the side panel, which is on in memory by now.
        QCOMPARE(rig.settingBytes().split('\n').value(6), QByteArray("0\r"));   // the file keeps its side panel line
    }

    void initTestCase()
    {
        // Set before any test builds a window, so that whatever follows the XDG config folder,
        // such as a Linux autostart entry, lands in the temporary directory and not in the
        // settings of the user running the tests.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        QVERIFY(installQtTranslations());
    }
    // Runs after each test and each data row, so an autostart entry left by one cannot satisfy the
    // check in the next. It removes the directory itself, not just its contents; the path in the
    // environment stays the same, and a later writer has to create the folder again.
    void cleanup() { QDir(config.path()).removeRecursively(); }

    void firstStart()
    {
        // No settings() call here: setting.ini is missing, not empty, and start() writes one with
        // the defaults. Compare emptyFile(), where an existing file with no lines gives other
        // values and is left untouched.
        AppRig rig;
        rig.voice("end", "b-end.mp3");
        rig.voice("end", "a-end.mp3");
        // Only the end-of-lessons picker starts on its first item: lines 16 and 17 stay empty.
        rig.voice("begin", "begin.mp3");
        rig.voice("peremena", "peremena.mp3");
        rig.start();
        // The whole file is compared byte for byte: 21 lines, each ending in CR LF. The end sound
        // is a-end.mp3 although b-end.mp3 was created first, so creation order does not decide
        // which item comes first.
        QCOMPARE(rig.settingBytes(), QByteArray("0\r\n0\r\n1\r\n\r\n\r\n1\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n1\r\n1\r\n"
                                                "\r\n\r\na-end.mp3\r\n0\r\n0\r\n0\r\n"));
        for (const char *folder : {"local", "server", "music"})
            QVERIFY(QFileInfo(rig.folder.file(folder)).isDir());
        QVERIFY(rig.ui.localSourceSwitch->isChecked());   // local
        QCOMPARE(rig.day.source(), zv::Source::Local);
        QCOMPARE(rig.strip->stripText(), QString("Список звонков пуст"));
        QVERIFY(rig.strip->isVisible());   // the strip's option is off, but without a tray it is the way back
        QVERIFY(!rig.day.ringing());
        QVERIFY(rig.ui.beginRandomButton->isChecked());
        // The picker holds a file and still is disabled, because the end sound's mode is 1,
        // random; it opens for mode 2, a chosen file.
        QVERIFY(!rig.ui.endVoicePicker->isEnabled());
        QCOMPARE(rig.ui.bellVolumeLabel->text(), QString("Оповещение - 0"));
        QVERIFY(rig.messages().isEmpty());
    }

    // The program rings before anyone opens the settings; the window built then shows the day as it is.
    void builtWhenFirstOpened()
    {
        // Assembled from parts because AppRig already has the settings controls before its
        // start(), and this test needs a program whose settings window does not exist yet.
        zvtest::ProgramFolder folder;
        folder.scheme("Основное", {"8:00-8:45"});
        folder.scheme("Суббота", {"9:00-9:40"});
        folder.list({"Основное", "Суббота"});
        QVERIFY(zv::writeAnsiLines(folder.file("setting.ini"), zvtest::localSettings()).isEmpty());
        QDateTime now(QDate(2026, 12, 14), QTime(7, 59, 59));
        // The clock lambda holds a reference to now, so now has to be declared before the day and
        // outlive it.
        SchoolDay day(folder.path(), [&] { return now; }, folder.file("zvonok"));
        zvtest::RecordingSound sound;
        day.setSound(&sound);
        zv::ProgramWindows windows(day);
        windows.start();
        // This has to be asked before settingsWindow() is called below, since that call builds the
        // window.
        QVERIFY(!windows.settingsWindowBuilt());
        QVERIFY(day.ringing());
        // Moves from "Основное" to "Суббота" while there is no window to follow the change. The
        // 9:00 bell below depends on it: in "Основное" 9:00 falls inside the 8:00-8:45 day's free
        // time and nothing would ring.
        day.stepScheme(+1);
        day.tick(QDateTime(now.date(), QTime(9, 0)));   // the first lesson of "Суббота"
        QCOMPARE(sound.plays(), QStringList{"play begin"});

        zvtest::SettingsControls ui(&windows.settingsWindow());
        // The list row counts from 0, so row 1 is the second scheme, the one stepped to before the
        // window existed.
        QCOMPARE(ui.schemeListView->currentIndex().row(), 1);
        QVERIFY(ui.localSourceSwitch->isChecked());
        QCOMPARE(day.weekGrid().dayTexts().at(1, 1), QString("9"));
        QCOMPARE(zvtest::needed<QComboBox>(&windows.settingsWindow(), WeekGrid::boxName(1, 1))->currentText(), QString("9"));
        AppRig::closeMessages();
    }

    void emptyFile()
    {
        // An existing file without lines is read as all options blank: the source becomes the
        // server, announcements go off and volumes fall back to 100, shown as 10 because the label
        // divides by ten.
        AppRig rig;
        rig.voice("begin", "x.mp3");
        rig.voice("begin", "y.mp3");
        rig.settings({});
        rig.ui.blackTextButton->setChecked(true);   // the line below changes nothing
        rig.start();
        QVERIFY(!rig.ui.localSourceSwitch->isChecked());   // server
        QCOMPARE(rig.strip->stripText(), QString("Не указаны данные сервера\r\nПроверьте настройки"));
        // These two menu actions belong to the server source; localSchoolDay() expects the
        // timetable one to be disabled.
        QVERIFY(rig.stripUi.timetableAction->isEnabled() && rig.stripUi.menuPageAction->isEnabled());
        QVERIFY(!rig.ui.announceCheck->isChecked());
        QVERIFY(rig.ui.bellModeButton->isChecked());
        QCOMPARE(rig.strip->textColour(), StripWindow::kNearBlack);   // unchanged
        QVERIFY(rig.strip->isVisible());   // no tray here
        QCOMPARE(rig.ui.bellVolumeBar->value(), 100);
        QCOMPARE(rig.ui.bellVolumeLabel->text(), QString("Оповещение - 10"));
        QCOMPARE(rig.ui.musicVolumeLabel->text(), QString("Музыка - 10"));
        QVERIFY(rig.ui.beginRandomButton->isChecked());
        QCOMPARE(rig.ui.beginVoicePicker->currentText(), QString("x.mp3"));
        QVERIFY(!rig.ui.autostartCheck->isChecked() && !rig.ui.inTurnCheck->isChecked());
        QVERIFY(rig.ui.announceModeGroup->isHidden());
        QVERIFY(rig.ui.soundGroup->isHidden());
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
        QVERIFY(rig.strip->isVisible());
        QVERIFY(rig.day.ringing());
        QCOMPARE(rig.day.schemeNumber(), 1);
        // The arguments are lesson, then day: lesson 3 of day 1 starts at 10:00. The week grid
        // keeps hours and minutes in separate cells, so its cell (1, 1) holds just the "8" of
        // 8:00.
        QCOMPARE(rig.day.ringingScheme().bellTable.start(3, 1), QString("10:00"));
        QCOMPARE(rig.day.weekGrid().scheme().at(1, 1), QString("8"));
        QCOMPARE(rig.ui.schemeListView->currentIndex().row(), 0);
        QCOMPARE(rig.day.schemeNames(), QStringList({"Основное", "Суббота"}));
        QVERIFY(rig.stripUi.whitePreviousArrow->isVisibleTo(rig.strip) && rig.stripUi.whiteNextArrow->isVisibleTo(rig.strip));
        QVERIFY(rig.stripUi.blackPreviousArrow->isHidden() && rig.stripUi.blackNextArrow->isHidden());
        QVERIFY(!rig.stripUi.timetableAction->isEnabled());
        // isVisibleTo() tells whether the group would show if the window were open, so the check
        // works without opening it. isVisible() would be false for a reason that has nothing to do
        // with the options.
        QVERIFY(rig.ui.announceModeGroup->isVisibleTo(rig.settingsWindow));
        QVERIFY(rig.ui.soundGroup->isVisibleTo(rig.settingsWindow));
        // The text is made on a tick, from the rig's own starting clock. Thirteen minutes left of
        // the 10:00-10:45 lesson put that clock at about 10:32; changing the rig's default time
        // changes the expected text.
        rig.day.tick(rig.now);
        QCOMPARE(rig.strip->stripText(), QString("Основное\r\nИдет 3 урок. До конца 13 мин. в 10:45"));
    }

    void badVolumeLoadsTheRest()
    {
        AppRig rig;
        rig.folder.scheme("A", {"8:00-8:45"});
        rig.folder.list({"A"});
        QStringList lines = zvtest::localSettings();
        // A word where the bell volume should be gives the default of 100 for that line only. The
        // music volume at the next position and the option at position 19 are still read, which
        // shows that parsing does not stop at the bad line.
        lines[9] = "громко";
        lines[19] = "1";
        rig.settings(lines);
        rig.start();
        QCOMPARE(rig.ui.bellVolumeBar->value(), 100);
        QCOMPARE(rig.ui.musicVolumeBar->value(), 500);
        QVERIFY(rig.ui.inTurnCheck->isChecked());
        QVERIFY(rig.day.ringing());   // the bells run
    }

    void volumeLabels_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("label");
        // The label is the volume divided by ten with the fraction dropped, and the volume is held
        // to 0-1000: 55 gives 5, 5 gives 0, 5000 is cut to 1000 and gives 100, and -3 gives 0.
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
        QCOMPARE(rig.ui.bellVolumeLabel->text(), label);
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
        QTest::newRow("random disables") << QStringList{"a.mp3", "b.mp3"} << "1" << "b.mp3" << 1 << false;
        // The picker matches by file name without the subfolder, so a.mp3 fits both index 0 and
        // index 2, and the later match wins.
        QTest::newRow("equal names: the last") << QStringList{"a.mp3", "b.mp3", "sub/a.mp3"} << "2" << "a.mp3" << 2 << true;
        // With no files the index is -1 and preview is off, though mode 2 still leaves the picker
        // itself enabled. The preview button therefore needs both a chosen-file mode and a file.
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
        // Position 13 is the mode of the break sound and 16 its file name, the middle one of each
        // group of three.
        lines[13] = mode;
        lines[16] = stored;
        rig.settings(lines);
        rig.start();
        QCOMPARE(rig.ui.breakVoicePicker->currentIndex(), index);
        QCOMPARE(rig.ui.breakVoicePicker->isEnabled(), mode == "2");
        QCOMPARE(rig.ui.breakPreviewButton->isEnabled(), previewEnabled);
        QCOMPARE(rig.ui.breakChosenButton->isChecked(), mode == "2");
    }

    void saveAndReload()
    {
        AppRig rig;
        rig.voice("begin", "a.mp3");
        rig.folder.scheme("A", {"8:00-8:45"});
        rig.folder.list({"A"});
        rig.settings(zvtest::localSettings());
        rig.start();
        SettingsWindow &f = *rig.settingsWindow;
        // Each control gets a value that differs from the loaded one, so that a line missed by the
        // save shows up in the full comparison below. The bell volume is left alone and has to
        // come back as 800.
        rig.ui.serverAddressEdit->setText("10.0.0.5");
        rig.ui.serverPortEdit->setText("7000");
        rig.ui.blackTextButton->setChecked(true);
        rig.ui.zeroLessonCheck->setChecked(true);
        rig.ui.autostartCheck->setChecked(true);
        rig.ui.musicVolumeBar->setValue(1000);
        rig.ui.beginChosenButton->click();
        QTest::mouseClick(rig.ui.saveSettingsButton, Qt::LeftButton);
        QCOMPARE(zv::readAnsiLines(rig.folder.file("setting.ini")).lines,
                 QStringList({"0", "1", "1", "10.0.0.5", "7000", "2", "0", "1", "0", "800", "1000", "1", "2", "1", "1",
                              "a.mp3", "", "", "1", "0", "0"}));
        // The save also has to reach what is running: the scheme being rung takes the zero lesson,
        // and the strip changes its text colour and swaps its white arrows for black ones.
        QCOMPARE(rig.day.ringingScheme().zeroLesson, 1);
        QCOMPARE(rig.day.serverAddress(), QString("10.0.0.5"));
        QCOMPARE(rig.strip->textColour(), StripWindow::kNearBlack);
        QVERIFY(rig.stripUi.blackPreviousArrow->isVisibleTo(rig.strip));
        QVERIFY(rig.stripUi.whitePreviousArrow->isHidden());
        QCOMPARE(rig.ui.musicVolumeLabel->text(), QString("Музыка - 100"));
        QVERIFY(rig.day.ringing());
        // The entry's path is worked out from both the program file and its folder. Saving with
        // the box ticked creates the entry, and saving with it unticked removes it.
        const QString entry = autostartEntryPath(QCoreApplication::applicationFilePath(), rig.folder.path());
        QVERIFY(QFile::exists(entry));
        rig.ui.autostartCheck->setChecked(false);
        QTest::mouseClick(rig.ui.saveSettingsButton, Qt::LeftButton);
        QVERIFY(!QFile::exists(entry));
        QVERIFY(rig.messages().isEmpty());
    }

    // "Выравнивать громкость": shown on for a folder with no record of it, reaches the school day
    // at once, is kept in options.ini beside setting.ini, and follows "Музыка во время перемены" on Tab.
    void levellingCheckBox()
    {
        AppRig rig;
        rig.settings(zvtest::localSettings());
        rig.start();
        auto *levelling = zvtest::needed<QCheckBox>(rig.settingsWindow, "Выравнивать громкость");
        QVERIFY(levelling->isChecked());
        levelling->setChecked(false);
        QVERIFY(!rig.day.settings().levelling);
        QTest::mouseClick(rig.ui.saveSettingsButton, Qt::LeftButton);
        QVERIFY(zv::readAnsiLines(rig.folder.file("options.ini")).lines.contains("levelling=0"));
        // The line count must not grow: setting.ini is read by position, so this newer option
        // lives as a named key in options.ini.
        QCOMPARE(zv::readAnsiLines(rig.folder.file("setting.ini")).lines.size(), zv::kSettingLines);
        levelling->setChecked(true);
        QVERIFY(rig.day.settings().levelling);

        rig.settingsWindow->openSettings();
        // Keyboard focus exists only in an active window. Without this and the wait after it,
        // focusWidget() could be null and the Tab presses would go nowhere.
        QApplication::setActiveWindow(rig.settingsWindow);
        QVERIFY(QTest::qWaitForWindowActive(rig.settingsWindow));
        rig.ui.musicCheck->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), levelling);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), rig.ui.zeroLessonCheck);
    }

    void musicOffStopsTheMusicOnSave()
    {
        AppRig rig;
        QStringList lines = zvtest::localSettings();
        lines[8] = "1";
        rig.settings(lines);
        rig.start();
        // Nothing has been sent to the player after loading, so the "stop" found at the end can
        // only come from unticking the music and saving.
        QVERIFY(rig.sound.calls.isEmpty());
        rig.ui.musicCheck->setChecked(false);
        rig.settingsWindow->onSaveSettingsClicked();
        QVERIFY(rig.sound.calls.contains("stop"));
    }

    void announcementsOffHideTheSoundGroup()
    {
        AppRig rig;
        QStringList lines = zvtest::localSettings();
        lines[1] = "0";
        rig.settings(lines);
        rig.start();
        QVERIFY(rig.ui.voiceModeButton->isChecked());
        // Both groups are hidden, not reset: the mode button inside is still set from the file,
        // ready for when announcements are turned on.
        QVERIFY(rig.ui.announceModeGroup->isHidden());
        QVERIFY(rig.ui.soundGroup->isHidden());
    }

    void unwritableFolderRunsOnDefaults()
    {
        QTemporaryDir tmp;
        // A plain file stands where the parent folder would have to be, so creating anything below
        // it fails whatever rights the user has. Removing permissions would not stop an
        // administrator account.
        QFile blocker(tmp.filePath("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        AppRig rig(tmp.filePath("file/program"));   // a folder that cannot exist
        rig.start();
        QVERIFY(!QFile::exists(tmp.filePath("file/program/setting.ini")));
        QVERIFY(rig.ui.localSourceSwitch->isChecked());
        QCOMPARE(rig.strip->stripText(), QString("Список звонков пуст"));
        // One message, in Russian, naming everything that failed.
        const QStringList shown = rig.messages();
        QCOMPARE(shown.size(), 1);
        for (const char *what : {"setting.ini", "server", "local", "music", "недоступна"})
            QVERIFY2(shown[0].contains(QString::fromUtf8(what)), qPrintable(shown[0]));
        // Catches system error text slipping into the Russian message: "Permission denied" matches
        // a capitalised Latin word followed by a lowercase one, while names such as setting.ini do
        // not.
        QVERIFY2(!shown[0].contains(QRegularExpression("[A-Z][a-z]+ [a-z]+")), qPrintable(shown[0]));
    }

    void blockedFolderIsNamed()
    {
        AppRig rig;
        rig.settings(zvtest::localSettings());
        // Unlike the test above, the program folder works and only "music" is taken by a file. The
        // message has to name that one folder and leave out the ones that were created.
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
        // Loading has to happen before setting.ini is blocked below, so that the bells are already
        // running when the save fails.
        rig.start();
        // The save goes through a temporary file beside setting.ini; a folder of that name blocks it.
        QVERIFY(QFile::remove(rig.folder.file("setting.ini")));
        QVERIFY(QDir(rig.folder.path()).mkdir("setting.ini"));
        rig.ui.inTurnCheck->setChecked(true);
        rig.settingsWindow->onSaveSettingsClicked();
        QVERIFY(rig.day.ringing());
        QVERIFY(rig.ui.inTurnCheck->isChecked());   // the user's choice is not thrown away
        QVERIFY(rig.ui.scheduleGroup->isEnabled());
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
        QVERIFY(rig.stripUi.whitePreviousArrow->isVisibleTo(rig.strip));
        rig.ui.blackTextButton->click();        // "Черный"
        // Nothing is saved between the click and the refresh, so the file still says white; the
        // arrows have to take their colour from the choice in force.
        rig.stripUi.refreshAction->trigger();   // "Обновить"
        QVERIFY(rig.stripUi.blackPreviousArrow->isVisibleTo(rig.strip) && rig.stripUi.blackNextArrow->isVisibleTo(rig.strip));
        QVERIFY(rig.stripUi.whitePreviousArrow->isHidden() && rig.stripUi.whiteNextArrow->isHidden());
    }

    // Only an IPv4 address is kept; anything else is cleared with a word beside the field.
    void serverAddress_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("notice");
        QTest::newRow("an address") << "10.0.0.5" << "10.0.0.5" << false;
        QTest::newRow("a host name") << "school.lan" << "" << true;
        // The text is cleared as a whole and not cut down to the address in front of the colon. An
        // empty field, in the next row, is allowed and brings no notice.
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
        rig.settingsWindow->openSettings();
        // Keys add to whatever the field holds, so the rows rely on the base settings having no
        // address.
        QTest::keyClicks(rig.ui.serverAddressEdit, typed);
        QTest::mouseClick(rig.ui.saveSettingsButton, Qt::LeftButton);
        QCOMPARE(rig.ui.serverAddressEdit->text(), stored);
        QCOMPARE(zv::readAnsiLines(rig.folder.file("setting.ini")).lines.value(3), stored);
        QCOMPARE(rig.ui.addressNotice->isVisibleTo(rig.settingsWindow), notice);
        QVERIFY(rig.messages().isEmpty());   // nothing waits for a click while bells are due
        if (!notice)
            return;
        QVERIFY(rig.ui.addressNotice->text().contains("«" + typed + "»"));
        QVERIFY(rig.ui.addressNotice->text().contains("IP-адрес"));
        QTest::keyClicks(rig.ui.serverAddressEdit, "1");   // typing again puts it away
        QVERIFY(rig.ui.addressNotice->isHidden());
    }

    // The volume bars are reached and moved with the keyboard, after the options.
    void volumeBarsTakeTheKeyboard()
    {
        AppRig rig;
        rig.settings(zvtest::localSettings());
        rig.start();
        rig.settingsWindow->openSettings();
        QApplication::setActiveWindow(rig.settingsWindow);
        QVERIFY(QTest::qWaitForWindowActive(rig.settingsWindow));
        rig.ui.breakInsteadCheck->setFocus();
        QCOMPARE(QApplication::focusWidget(), rig.ui.breakInsteadCheck);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), rig.ui.bellVolumeBar);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), rig.ui.musicVolumeBar);
        const int volume = rig.ui.musicVolumeBar->value();
        // One arrow press moves the bar by 10, which is exactly one step of the label: from 500,
        // shown as 50, to 510, shown as 51. A smaller step could leave the number unchanged.
        QTest::keyClick(rig.ui.musicVolumeBar, Qt::Key_Right);
        QCOMPARE(rig.ui.musicVolumeBar->value(), volume + 10);
        QCOMPARE(rig.ui.musicVolumeLabel->text(), QString("Музыка - %1").arg((volume + 10) / 10));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), rig.ui.bellVolumeBar);
    }

    void closing_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("empty list, other text") << QStringList{} << "x" << "Список звонков пуст";
        // Closing with an empty list writes "Список звонков пуст" over ordinary text, as in the
        // row above, but not over a message about the server's state, which tells the user more.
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
        // Both scheme files exist in every row; only the list of names differs. An empty list is
        // therefore what stops the bells, not missing files.
        rig.folder.scheme("A", {"8:00-8:45"});
        rig.folder.scheme("B", {"9:00-9:45"});
        rig.folder.list(names);
        QStringList lines = zvtest::localSettings();
        lines[5] = "2";   // black text
        rig.settings(lines);
        rig.start();
        rig.settingsWindow->openSettings();
        // Turned off by hand so that ringing found afterwards must have been started by closing
        // the window.
        rig.day.setRinging(false);
        if (!names.isEmpty())
            rig.ui.schemeListView->setCurrentIndex(rig.day.schemeListModel()->index(1, 0));
        // Set after the scheme is selected, so that close() is the last thing that can change the
        // text.
        rig.day.showStripText(before);
        rig.settingsWindow->close();
        QVERIFY(rig.settingsWindow->isHidden());
        QCOMPARE(rig.strip->stripText(), after);
        QCOMPARE(rig.day.ringing(), !names.isEmpty());
        QCOMPARE(rig.stripUi.blackPreviousArrow->isVisibleTo(rig.strip), !names.isEmpty());
        QVERIFY(rig.stripUi.whitePreviousArrow->isHidden());
        if (!names.isEmpty()) {
            QCOMPARE(rig.day.schemeNumber(), 2);
            QCOMPARE(rig.day.ringingScheme().bellTable.start(1, 1), QString("9:00"));
        }
    }

    // Options changed and not saved are not lost silently with the window's ×: the same question
    // as for the schedule, and "Нет" puts the controls back to what is in effect.
    void closingWithUnsavedOptions_data()
    {
        QTest::addColumn<bool>("change");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("announce");   // "Оповещение" in effect afterwards
        // An answer of 0 means that no reply is queued, because no question is expected. The last
        // column is false for "Отмена" too: the window stays open with the unsaved choice still in
        // force.
        QTest::newRow("nothing changed: nothing asked") << false << 0 << true << true;
        QTest::newRow("Да saves") << true << int(QMessageBox::Yes) << true << false;
        QTest::newRow("Нет goes back") << true << int(QMessageBox::No) << true << true;
        QTest::newRow("Отмена stays") << true << int(QMessageBox::Cancel) << false << false;
    }
    void closingWithUnsavedOptions()
    {
        QFETCH(bool, change);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(bool, announce);
        AppRig rig;
        rig.folder.scheme("A", {"8:00-8:45"});
        rig.folder.list({"A"});
        rig.settings(zvtest::localSettings());
        rig.start();
        const QByteArray saved = rig.settingBytes();
        rig.settingsWindow->openSettings();
        if (change)
            rig.ui.announceCheck->setChecked(false);
        // Has to exist, with its answer queued, before close(): the question holds up that call
        // until somebody replies.
        zvtest::ModalAnswerer answerer;
        if (answer)
            answerer.answers.push_back(zvtest::ModalAnswerer::button(QMessageBox::StandardButton(answer)));
        rig.settingsWindow->close();
        QCOMPARE(answerer.questions(), change ? QStringList{"Сохранить изменения настроек?"} : QStringList{});
        if (change) {
            QCOMPARE(answerer.asked[0].buttons.size(), 3);
            for (const char *text : {"Да", "Нет", "Отмена"})
                QVERIFY(answerer.asked[0].buttons.contains(QString::fromUtf8(text)));
            QCOMPARE(answerer.asked[0].defaultButton, QString("Да"));
        }
        QCOMPARE(rig.settingsWindow->isHidden(), closed);
        QCOMPARE(rig.ui.announceCheck->isChecked(), announce);
        // The day took the unticked box at once, so "Нет" has to undo it there as well as in the
        // window.
        QCOMPARE(rig.day.settings().announce, announce);
        // Only "Да" may change the second line of the file. After "Отмена" the day and the file
        // differ: announcements are off in memory and still "1" on disk.
        QCOMPARE(rig.settingBytes().split('\n').value(1), QByteArray(answer == QMessageBox::Yes ? "0\r" : "1\r"));
        if (answer != QMessageBox::Yes)
            QCOMPARE(rig.settingBytes(), saved);
        if (!closed)
            return;
        // Reopened, the window shows the options in effect and closes without a question.
        rig.settingsWindow->openSettings();
        QCOMPARE(rig.ui.announceCheck->isChecked(), rig.day.appliedSettings().announce);
        rig.settingsWindow->close();
        // The count stays where the first close left it, so the second close asked nothing. This
        // would fail if "Да" or "Нет" left the window believing it had unsaved changes.
        QCOMPARE(answerer.asked.size(), change ? 1 : 0);
    }

    // Without a tray the strip is the way back to the menu: closing the first-start window (the
    // strip's option off) leaves the strip on screen, not a program nobody can reach.
    void closingWithoutATrayLeavesTheStrip()
    {
        // A precondition of the test: with a tray present the strip would have no need to stay,
        // and the checks below would prove nothing.
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());   // offscreen has none
        AppRig rig;
        QStringList lines = zvtest::localSettings();
        lines[7] = "0";   // "Информация на панели задач" off
        rig.settings(lines);
        rig.start();
        rig.settingsWindow->openSettings();
        rig.settingsWindow->close();
        QVERIFY(rig.settingsWindow->isHidden());
        // Runs the placement once more after closing, since a strip left visible by close() could
        // still be hidden by the next placement.
        rig.windows.placement().placeWindows();
        QVERIFY(rig.strip->isVisible());
        QVERIFY(rig.strip->inputRegion().contains(rig.stripUi.textLabel->geometry().center()));   // its text opens the menu
    }

    void listNameOutsideTheFolderIsNotRead()
    {
        AppRig rig;
        rig.folder.scheme("A", {"8:00-8:45"});
        // The file is a complete schedule with its first lesson at 7:00. If the name were
        // followed, "7:00" would appear below; the empty start time shows that the name was turned
        // down, and one message reports it.
        QVERIFY(zv::writeAnsiLines(rig.folder.file("secret.ini"), zvtest::ProgramFolder::everyDay("7:00-7:45")).isEmpty());
        rig.folder.list({"../secret"});
        rig.settings(zvtest::localSettings());
        rig.start();
        QCOMPARE(rig.day.ringingScheme().bellTable.start(1, 1), QString());
        QCOMPARE(rig.messages().size(), 1);
    }

    // "Имя компьютера" beside the server's address: kept clean in options.ini, shown again after a
    // reload, and the name the classroom reports; empty, the host name stands in.
    void computerName()
    {
        AppRig rig;
        rig.settings(zvtest::localSettings());
        rig.start();
        auto *edit = zvtest::needed<QLineEdit>(rig.settingsWindow, "Имя компьютера");
        QCOMPARE(edit->text(), QString());
        QCOMPARE(edit->placeholderText(), QSysInfo::machineHostName());
        QCOMPARE(edit->parentWidget(), rig.ui.serverAddressEdit->parentWidget());
        // Cleaning drops the spaces at both ends and turns the tab into a single space, giving
        // "Кабинет 12". A raw tab would otherwise end up in the options file and in the
        // classroom's report.
        edit->setText("  Кабинет\t12  ");
        QCOMPARE(rig.day.settings().computerName, QString("Кабинет 12"));   // unsaved, already in force
        QTest::mouseClick(rig.ui.saveSettingsButton, Qt::LeftButton);
        QVERIFY(zv::readAnsiLines(rig.folder.file("options.ini")).lines.contains("computer_name=Кабинет 12"));
        QCOMPARE(zv::readAnsiLines(rig.folder.file("setting.ini")).lines.size(), zv::kSettingLines);
        QCOMPARE(rig.day.classroomStatus().report().name, QString("Кабинет 12"));
        // A second start() on the same rig reads the files again into the same window, so the edit
        // pointer found earlier still holds.
        rig.start();
        QCOMPARE(edit->text(), QString("Кабинет 12"));
        edit->clear();
        QTest::mouseClick(rig.ui.saveSettingsButton, Qt::LeftButton);
        // The host name goes through the same cleaning as a typed name before it is reported, so
        // the comparison has to clean it too.
        QCOMPARE(rig.day.classroomStatus().report().name, zv::cleanComputerName(QSysInfo::machineHostName()));
    }
};

// Supplies main() with a QApplication, which widgets need, and runs the private slots as tests.
// The moc include after it is required because the Q_OBJECT class is defined in a source file and
// not in a header.
QTEST_MAIN(TstSettingsWindow)
#include "tst_settingswindow.moc"
