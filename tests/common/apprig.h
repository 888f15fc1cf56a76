#pragma once
// The program's windows over a temporary program folder, with a clock the test sets.
#include "common/programfolder.h"
#include "common/recordingsound.h"
#include "common/widgets.h"
#include "ui/program/programwindows.h"
#include "ui/settings/settingswindow.h"
#include "ui/strip/stripwindow.h"

#include <QApplication>
#include <QMessageBox>

namespace zvtest {

struct AppRig {
    ProgramFolder folder;
    QDateTime now{QDate(2026, 12, 14), QTime(10, 31, 20)};   // a Monday, in lesson 3
    zv::SchoolDay day;
    RecordingSound sound;
    zv::ProgramWindows windows{day};
    zv::StripWindow *strip = &windows.strip();
    zv::SettingsWindow *settingsWindow = &windows.settingsWindow();
    // Their controls, found by name as a screen reader finds them.
    SettingsControls ui{settingsWindow};
    StripControls stripUi{strip};

    // What the school day told the user, as its problems.
    QList<zv::Problem> told;

    explicit AppRig(const QString &programDir = {})
        : day(programDir.isEmpty() ? folder.path() : programDir, [this] { return now; })
    {
        day.setSound(&sound);
        QObject::connect(&day, &zv::SchoolDay::problem, &day, [this](const zv::Problem &p) { told << p; });
    }
    ~AppRig() { closeMessages(); }

    void settings(const QStringList &lines) { QVERIFY(zv::writeAnsiLines(folder.file("setting.ini"), lines).isEmpty()); }
    // Start-up as the program does it, without the placement routine.
    void start() { day.start(); }
    void voice(const QString &kind, const QString &name)
    {
        const QString path = folder.file("sound/1/" + kind + "/" + name);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QByteArray settingBytes() const
    {
        QFile f(folder.file("setting.ini"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The problems told to the user since the last call, as texts; their boxes are closed.
    QStringList messages()
    {
        QStringList texts;
        for (const zv::Problem &p : std::as_const(told))
            texts << p.text;
        told.clear();
        closeMessages();
        return texts;
    }
    static void closeMessages()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w))
                box->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// setting.ini lines for a local school: strip shown, announcements on.
inline QStringList localSettings()
{
    return {"0", "1", "1", "", "", "1", "0", "1", "0", "800", "500", "0", "1", "1", "1", "", "", "", "0", "0", "0"};
}

} // namespace zvtest
