#include "ui/program/programwindows.h"

#include "sound/players.h"
#include "ui/about/aboutwindow.h"
#include "ui/announce/announcewindow.h"
#include "ui/common/passwordprompt.h"
#include "ui/common/problempresenter.h"
#include "ui/program/placementroutine.h"
#include "ui/settings/settingswindow.h"
#include "ui/sidepanel/sidepanel.h"
#include "ui/strip/stripwindow.h"
#include "ui/viewer/viewerwindow.h"

namespace zv {

ProgramWindows::ProgramWindows(SchoolDay &day, QObject *parent)
    : QObject(parent),
      day_(day),
      strip_(std::make_unique<StripWindow>(day)),
      viewer_(std::make_unique<ViewerWindow>(day)),
      sidePanel_(std::make_unique<SidePanel>(day)),
      placement_(std::make_unique<PlacementRoutine>(
          day, *strip_, [this] { return settingsWindow_ && settingsWindow_->isVisible(); }, *viewer_, *sidePanel_)),
      problems_(std::make_unique<ProblemPresenter>(
          [this](const QString &title, const QString &text) { return strip_->trayMessage(title, text); }))
{
    connect(&day_, &SchoolDay::problem, problems_.get(), &ProblemPresenter::present);
    // The viewer's items are off in the local source, so a click on the panel's picture does nothing there.
    const auto openPage = [this](ViewerMode mode) {
        if (day_.serverPagesOn())
            viewer_->open(mode);
    };
    connect(strip_.get(), &StripWindow::settingsRequested, this, &ProgramWindows::openSettings);
    // An open settings window settles its grid's edits first.
    connect(strip_.get(), &StripWindow::refreshRequested, this, [this] {
        if (settingsWindow_)
            settingsWindow_->applySource();
        else
            day_.applySource();
    });
    connect(strip_.get(), &StripWindow::timetableRequested, this, [openPage] { openPage(ViewerMode::Timetable); });
    connect(strip_.get(), &StripWindow::menuPageRequested, this, [openPage] { openPage(ViewerMode::Menu); });
    connect(strip_.get(), &StripWindow::aboutRequested, this, &ProgramWindows::showAbout);
    connect(strip_.get(), &StripWindow::announcementRequested, this, &ProgramWindows::openAnnouncements);
    connect(sidePanel_.get(), &SidePanel::timetableRequested, this, [openPage] { openPage(ViewerMode::Timetable); });
    connect(sidePanel_.get(), &SidePanel::menuPageRequested, this, [openPage] { openPage(ViewerMode::Menu); });
    connect(sidePanel_.get(), &SidePanel::bellsRequested, this, &ProgramWindows::openBellSchedule);
    // A page in front of the settings would hide them behind it.
    connect(viewer_.get(), &ViewerWindow::opening, this, [this] {
        if (settingsWindow_)
            settingsWindow_->hide();
    });
}

ProgramWindows::~ProgramWindows() = default;

SettingsWindow &ProgramWindows::settingsWindow()
{
    if (!settingsWindow_) {
        settingsWindow_ = std::make_unique<SettingsWindow>(day_);
        if (players_)
            settingsWindow_->setPlayers(players_);
    }
    return *settingsWindow_;
}

void ProgramWindows::setPlayers(Players *players)
{
    const SchoolDay *day = &day_;
    players->setInputs({[day] { return day->soundChoice(); }, [day] { return day->settings().announce; },
                        [day] { return day->settings().music; }, [day] { return day->settings().bellVolume; },
                        [day] { return day->settings().musicVolume; }, [day] { return day->schemeRingingNow(); },
                        [day] { return day->settings().levelling; }});
    // The voice lists come with the options: their files are measured ahead of the bells.
    connect(&day_, &SchoolDay::settingsApplied, players, &Players::measureSounds);
    players_ = players;
    if (settingsWindow_)
        settingsWindow_->setPlayers(players);
    connect(strip_.get(), &StripWindow::handBellClicked, players, [this, players](Bell bell) {
        if (day_.alarm().allowsHandBell())
            players->ringByHand(bell);
    });
    connect(strip_.get(), &StripWindow::stopSoundClicked, players, &Players::stopSound);
    day_.announcements().setOut(players);
    // The signals given by hand sound on a player of their own; each round's end comes back.
    day_.alarm().setOutput(players);
    connect(players, &Players::alarmEnded, &day_.alarm(), &AlarmSignal::soundEnded);
}

void ProgramWindows::start()
{
    placement_->placeWindows();
    placement_->start();
    day_.start();
}

bool ProgramWindows::openSettings()
{
    // The settings change everything about the bells: an open window was unlocked already.
    if (!(settingsWindow_ && settingsWindow_->isVisible()) && !passwordAllows(nullptr, day_.passwordGuard()))
        return false;
    viewer_->hide();
    settingsWindow().openSettings();
    return true;
}

bool ProgramWindows::openAnnouncements()
{
    if (!(announceWindow_ && announceWindow_->isVisible()) && !passwordAllows(nullptr, day_.passwordGuard()))
        return false;
    if (!announceWindow_)
        announceWindow_ = std::make_unique<AnnounceWindow>(day_);
    announceWindow_->open();
    return true;
}

void ProgramWindows::openBellSchedule()
{
    // Then only the bell-schedule part of the settings window, the days without bells with it.
    if (openSettings())
        settingsWindow().openSchedule();
}

void ProgramWindows::showAbout()
{
    if (!aboutWindow_)
        aboutWindow_ = new AboutWindow(strip_.get());
    aboutWindow_->showRows(aboutRows(currentAboutFacts(day_, day_.now().date())));
    aboutWindow_->show();
    aboutWindow_->raise();
    aboutWindow_->activateWindow();
}

} // namespace zv
