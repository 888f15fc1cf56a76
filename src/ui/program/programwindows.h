#pragma once
// The program's windows over one school day. Each window renders the day and sends it what the
// user asks for; what one window asks of another (open the settings, show a page) is wired here,
// so no window knows another.
#include "day/schoolday.h"

#include <QObject>

#include <memory>

namespace zv {

class AboutWindow;
class AnnounceWindow;
class Players;
class PlacementRoutine;
class ProblemPresenter;
class SettingsWindow;
class SidePanel;
class StripWindow;
class ViewerWindow;

class ProgramWindows : public QObject {
    Q_OBJECT
public:
    explicit ProgramWindows(SchoolDay &day, QObject *parent = nullptr);
    ~ProgramWindows() override;

    StripWindow &strip() const { return *strip_; }
    // The settings window, built when it is first needed: the bells never wait for it.
    SettingsWindow &settingsWindow();
    bool settingsWindowBuilt() const { return settingsWindow_ != nullptr; }
    ViewerWindow &viewer() const { return *viewer_; }
    SidePanel &sidePanel() const { return *sidePanel_; }
    PlacementRoutine &placement() const { return *placement_; }
    // "О программе", once it has been opened.
    AboutWindow *aboutWindow() const { return aboutWindow_; }
    // The announcement window, once it has been opened.
    AnnounceWindow *announceWindow() const { return announceWindow_.get(); }

    // The bells' players: the settings window previews on them and sets their volumes, the tray
    // gives a bell by hand or stops the sound, and they read the options from the school day.
    void setPlayers(Players *players);
    // Start-up: the windows in their places, then the school day starts; the placement routine
    // runs from here on.
    void start();

public slots:
    // What "Настройки" of the tray does: the settings window, in front. Asks for the password
    // first when one is set; false when the window stays closed.
    bool openSettings();
    // What "Объявление…" of the tray does: the announcement window, in front, behind the password
    // when one is set (it speaks over every loudspeaker); false when it stays closed.
    bool openAnnouncements();

private:
    void openBellSchedule();
    void showAbout();

    SchoolDay &day_;
    std::unique_ptr<StripWindow> strip_;
    std::unique_ptr<SettingsWindow> settingsWindow_;
    std::unique_ptr<ViewerWindow> viewer_;
    std::unique_ptr<SidePanel> sidePanel_;
    std::unique_ptr<PlacementRoutine> placement_;
    std::unique_ptr<ProblemPresenter> problems_;
    AboutWindow *aboutWindow_ = nullptr;   // a child of the strip
    std::unique_ptr<AnnounceWindow> announceWindow_;
    Players *players_ = nullptr;
};

} // namespace zv
