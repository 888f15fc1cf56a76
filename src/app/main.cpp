// Zvonok: the school bell informer.
#include "core/clocksanity.h"
#include "ui/strip/clockwarningview.h"
#include "ui/strip/soundwarningview.h"
#include "ui/common/errors.h"
#include "ui/sound/players.h"
#include "core/programfolder.h"
#include "ui/common/qttranslations.h"
#include "ui/program/programwindows.h"
#include "ui/settings/settingswindow.h"
#include "ui/strip/stripwindow.h"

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

    QString programDir = QCoreApplication::applicationDirPath();
    if (commandLine.isSet(folderOption)) {
        programDir = QDir::cleanPath(QFileInfo(commandLine.value(folderOption)).absoluteFilePath());
        const QString err = zv::seedProgramFolder(programDir, QCoreApplication::applicationDirPath());
        if (!err.isEmpty()) {
            std::fprintf(stderr, "zvonok: %s\n", qPrintable(err));
            zv::showErrorBriefly(err);
        }
    }

    const auto clock = [] { return QDateTime::currentDateTime(); };
    zv::SchoolDay day(programDir, clock);
    zv::ProgramWindows windows(day);
    // The bells and the break music; problems show in a message that closes itself.
    zv::Players players(day.shared(), clock);
    players.setErrorSink([](const QString &text) { zv::showErrorBriefly(text); });
    windows.setPlayers(&players);
    day.setSound(&players);
    QObject::connect(&day, &zv::SchoolDay::upcomingBell, &players, &zv::Players::lookAhead);

    windows.start();
    players.playlist.stopping = 0;
    // Without a tray and with the strip off nothing would be on screen: show the settings.
    if (!QSystemTrayIcon::isSystemTrayAvailable() && windows.strip().isHidden())
        windows.settingsWindow().openSettings();

    // Warns, without blocking, when the computer's clock is not to be trusted.
    zv::ClockWatch clockWatch;
    zv::ClockWarningView clockWarning(windows.strip(), clockWatch);
    QObject::connect(&clockWatch, &zv::ClockWatch::trouble, &players, [&](const QString &line) {
        players.journal.append({QDateTime::currentDateTime(), day.shared().caption(), QStringLiteral("часы"), {}, line});
    });
    clockWatch.start();
    // Says, without blocking, when there is no sound output to ring the bells through.
    zv::SoundWarningView soundWarning(windows.strip());
    QObject::connect(&players, &zv::Players::soundOutputChanged, &soundWarning, &zv::SoundWarningView::showOutput);
    soundWarning.showOutput(players.soundOutput());
    return app.exec();
}
