// Zvonok: the school bell informer.
#include "core/clocksanity.h"
#include "ui/strip/clockwarningview.h"
#include "ui/common/errors.h"
#include "ui/sound/players.h"
#include "core/programfolder.h"
#include "ui/common/qttranslations.h"
#include "ui/strip/stripwindow.h"
#include "ui/viewer/viewerwindow.h"
#include "ui/settings/settingswindow.h"
#include "ui/settings/soundcontrols.h"
#include "ui/sidepanel/sidepanel.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QMessageBox>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zvonok"));
    // Closing the settings window hides it; only "Выход" ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    zv::installQtTranslations();

    QCommandLineParser commandLine;
    commandLine.setApplicationDescription(QStringLiteral("Zvonok, the school bell informer."));
    commandLine.addHelpOption();
    const QCommandLineOption folderOption(
        QStringLiteral("folder"),
        QStringLiteral("Keep the settings, schemes, sounds, music and journal in DIR instead of beside the program; "
                       "a new DIR gets the shipped sounds and music."),
        QStringLiteral("DIR"));
    commandLine.addOption(folderOption);
    commandLine.process(app);

    // One instance per user session. A lock left by a killed instance is taken over at once.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    QDir().mkpath(runtime);
    QLockFile instance(QDir(runtime).filePath(QStringLiteral("Kvarella_Zvonok.lock")));
    if (!instance.tryLock(10)) {
        QMessageBox::information(nullptr, QStringLiteral("Кварелла"), QStringLiteral("Программа уже запущена"));
        return 0;
    }

    const auto clock = [] { return QDateTime::currentDateTime(); };
    zv::SchoolDay day(clock);
    zv::Shared &shared = day.shared();
    shared.programDir = QCoreApplication::applicationDirPath();
    if (commandLine.isSet(folderOption)) {
        shared.programDir = QDir::cleanPath(QFileInfo(commandLine.value(folderOption)).absoluteFilePath());
        const QString err = zv::seedProgramFolder(shared.programDir, QCoreApplication::applicationDirPath());
        if (!err.isEmpty()) {
            std::fprintf(stderr, "zvonok: %s\n", qPrintable(err));
            zv::showErrorBriefly(err);
        }
    }

    zv::StripWindow strip(day, clock);
    zv::SettingsWindow settingsWindow(day, &strip);
    strip.setSettingsWindow(&settingsWindow);
    // The timetable and menu viewer, hidden until the tray or the side panel opens it.
    zv::ViewerWindow viewer(shared, settingsWindow.link, &settingsWindow);
    strip.setViewer(&viewer);
    // The bells and the break music; problems show in a message that closes itself.
    zv::Players players(shared, clock);
    players.setErrorSink([](const QString &text) { zv::showErrorBriefly(text); });
    zv::SoundControls soundControls(&settingsWindow, &players);
    day.setSound(&players);
    QObject::connect(&day, &zv::SchoolDay::upcomingBell, &players, &zv::Players::lookAhead);
    QObject::connect(&strip, &zv::StripWindow::handBellClicked, &players, &zv::Players::ringByHand);
    QObject::connect(&strip, &zv::StripWindow::stopSoundClicked, &players, &zv::Players::stopSound);
    // The side panel's window runs the placement routine from here on.
    zv::SidePanel sidePanel(&strip, &settingsWindow);
    sidePanel.placement.placeWindows();

    settingsWindow.buildVoiceLists();
    settingsWindow.loadSettings();
    players.playlist.stopping = 0;
    // Without a tray and with the strip off nothing would be on screen: show the settings.
    if (!QSystemTrayIcon::isSystemTrayAvailable() && strip.isHidden())
        settingsWindow.openSettings();

    // Warns, without blocking, when the computer's clock is not to be trusted.
    zv::ClockWatch clockWatch;
    zv::ClockWarningView clockWarning(strip, clockWatch);
    QObject::connect(&clockWatch, &zv::ClockWatch::trouble, &players, [&](const QString &line) {
        players.journal.append({QDateTime::currentDateTime(), shared.caption(), QStringLiteral("часы"), {}, line});
    });
    clockWatch.start();
    return app.exec();
}
