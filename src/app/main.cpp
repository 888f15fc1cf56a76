// Zvonok: the school bell informer.
#include "core/clocksanity.h"
#include "ui/strip/clockwarningview.h"
#include "ui/strip/soundwarningview.h"
#include "ui/common/errors.h"
#include "core/programfolder.h"
#include "day/classroomstatus.h"
#include "ui/common/qttranslations.h"
#include "ui/program/instancechannel.h"
#include "ui/program/programwindows.h"
#include "ui/strip/stripwindow.h"
#include "sound/players.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QMessageBox>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <cstdio>

namespace {
// Says why this copy does not run, on stderr and in a message that closes itself, and ends with
// `code` once the message is gone.
int refuseToStart(const QString &text, int code)
{
    std::fprintf(stderr, "zvonok: %s\n", qPrintable(text));
    QObject::connect(zv::showErrorBriefly(text), &QObject::destroyed, qApp, [code] { QCoreApplication::exit(code); });
    return QCoreApplication::exec();
}
} // namespace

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

    // An empty name would put the program's files into the working directory.
    if (commandLine.isSet(folderOption) && commandLine.value(folderOption).isEmpty())
        return refuseToStart(QStringLiteral("После --folder не указана папка программы: укажите её, например --folder ~/zvonok."), 2);

    // One copy per user session. A lock left by a killed copy is taken over at once. A later start
    // brings the running copy's settings to the front and ends.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    QDir().mkpath(runtime);
    const QString socketPath = QDir(runtime).filePath(QStringLiteral("Kvarella_Zvonok.socket"));
    QLockFile instance(QDir(runtime).filePath(QStringLiteral("Kvarella_Zvonok.lock")));
    if (!instance.tryLock(10)) {
        if (zv::InstanceChannel::askToShow(socketPath, 10000))
            return 0;
        return refuseToStart(QStringLiteral("Программа уже запущена"), 0);
    }

    QString programDir = QCoreApplication::applicationDirPath();
    if (commandLine.isSet(folderOption)) {
        programDir = QDir::cleanPath(QFileInfo(commandLine.value(folderOption)).absoluteFilePath());
        QDir().mkpath(programDir);   // the folder's lock lies in it
    }
    // And one copy per program folder, whichever session or user started it.
    zv::FolderLock folderLock(programDir);
    if (const QString inUse = folderLock.take(); !inUse.isEmpty()) {
        // A start in this session while the message shows tries again for itself.
        instance.unlock();
        return refuseToStart(inUse, 1);
    }
    zv::InstanceChannel channel(socketPath);
    if (const QString err = channel.listen(); !err.isEmpty())
        std::fprintf(stderr, "zvonok: %s\n", qPrintable(err));

    if (commandLine.isSet(folderOption)) {
        const QString err = zv::seedProgramFolder(programDir, QCoreApplication::applicationDirPath());
        if (!err.isEmpty()) {
            std::fprintf(stderr, "zvonok: %s\n", qPrintable(err));
            zv::showErrorBriefly(err);
        }
    }

    const auto clock = [] { return QDateTime::currentDateTime(); };
    zv::SchoolDay day(programDir, clock);
    zv::ProgramWindows windows(day);
    // Queued: a password asked for runs its own loop, not inside the socket's handler.
    QObject::connect(&channel, &zv::InstanceChannel::showRequested, &windows, &zv::ProgramWindows::openSettings,
                     Qt::QueuedConnection);
    // The bells and the break music; problems show in a message that closes itself.
    zv::Players players(day.programDir(), clock);
    players.setErrorSink([&day](const QString &text) { day.tell({zv::Problem::Kind::Notice, text, QStringLiteral("звук")}); });
    windows.setPlayers(&players);
    day.setSound(&players);
    QObject::connect(&day, &zv::SchoolDay::upcomingBell, &players, &zv::Players::lookAhead);

    windows.start();
    players.enableMusic();
    // Without a tray and with the strip's option off (the first start) the settings come first,
    // behind the password when one is set, once the program runs; the strip stays on screen as the
    // way back to the menu.
    if (!QSystemTrayIcon::isSystemTrayAvailable() && !day.settings().strip)
        QMetaObject::invokeMethod(&windows, &zv::ProgramWindows::openSettings, Qt::QueuedConnection);

    // Warns, without blocking, when the computer's clock is not to be trusted.
    zv::ClockWatch clockWatch;
    zv::ClockWarningView clockWarning(windows.strip(), clockWatch);
    QObject::connect(&clockWatch, &zv::ClockWatch::trouble, &players, [&](const QString &line) {
        players.journalLine(QStringLiteral("часы"), line);
    });
    clockWatch.start();
    // Says, without blocking, when there is no sound output to ring the bells through.
    zv::SoundWarningView soundWarning(windows.strip());
    QObject::connect(&players, &zv::Players::soundOutputChanged, &soundWarning, &zv::SoundWarningView::showOutput);
    soundWarning.showOutput(players.soundOutput());
    // The school server's page of computers hears of the sound output and the clock too.
    zv::ClassroomStatus &status = day.classroomStatus();
    status.setSoundOutput(players.soundOutput());
    QObject::connect(&players, &zv::Players::soundOutputChanged, &status, &zv::ClassroomStatus::setSoundOutput);
    status.setClockWarning(clockWatch.warning());
    QObject::connect(&clockWatch, &zv::ClockWatch::warningChanged, &status, &zv::ClassroomStatus::setClockWarning);
    return app.exec();
}
