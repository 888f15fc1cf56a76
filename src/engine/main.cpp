// Zvonok: the school bell informer.
#include "engine/clocksanity.h"
#include "engine/clockwarningview.h"
#include "engine/stripwindow.h"
#include "settings/settingswindow.h"
#include "sidepanel/sidepanel.h"

#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <QMessageBox>
#include <QStandardPaths>
#include <QSystemTrayIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zvonok"));
    // Closing the settings window hides it; only "Выход" ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    // One instance per user session. A lock left by a killed instance is taken over at once.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    QDir().mkpath(runtime);
    QLockFile instance(QDir(runtime).filePath(QStringLiteral("Kvarella_Zvonok.lock")));
    if (!instance.tryLock(10)) {
        QMessageBox::information(nullptr, QStringLiteral("Кварелла"), QStringLiteral("Программа уже запущена"));
        return 0;
    }

    zv::Shared shared;
    shared.programDir = QCoreApplication::applicationDirPath();

    zv::StripWindow form1(shared, [] { return QDateTime::currentDateTime(); });
    zv::SettingsWindow form3(shared, &form1);
    form1.setSettingsWindow(&form3);
    // The side panel's window runs the placement routine from here on.
    zv::SidePanel form4(&form1, &form3);
    form4.placement.Timer3Timer();

    form3.buildVoiceLists();
    form3.LoadSetting();
    // Without a tray and with the strip off nothing would be on screen: show the settings.
    if (!QSystemTrayIcon::isSystemTrayAvailable() && form1.isHidden())
        form3.openSettings();

    // Warns, without blocking, when the computer's clock is not to be trusted.
    zv::ClockWatch clockWatch;
    zv::ClockWarningView clockWarning(form1, clockWatch);
    clockWatch.start();
    return app.exec();
}
