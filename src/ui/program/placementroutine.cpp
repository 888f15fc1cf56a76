#include "ui/program/placementroutine.h"

#include "ui/sidepanel/sidepanel.h"
#include "ui/strip/stripwindow.h"
#include "ui/viewer/viewerwindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>

namespace zv {

PlacementRoutine::PlacementRoutine(const SchoolDay &day, StripWindow &strip, std::function<bool()> settingsVisible,
                                   ViewerWindow &viewer, SidePanel &sidePanel, QObject *parent)
    : QObject(parent),
      day_(day),
      strip_(strip),
      settingsVisible_(std::move(settingsVisible)),
      viewer_(viewer),
      sidePanel_(sidePanel)
{
    placementTimer_.setInterval(1000);
    connect(&placementTimer_, &QTimer::timeout, this, &PlacementRoutine::placeWindows);
}

FrontState PlacementRoutine::frontState() const
{
    FrontState st;
    st.settingsVisible = settingsVisible_();
    st.viewerVisible = viewer_.isVisible();
    st.popupOpen = strip_.menuOpen();
    st.stripOption = day_.settings().strip;
    st.trayAvailable = QSystemTrayIcon::isSystemTrayAvailable();
    return st;
}

void PlacementRoutine::placeWindows()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The strip's window flags keep it off the taskbar; nothing to hide here each second.
    strip_.move(stripPosition(screen->virtualGeometry().height(), screen->geometry().width(), strip_.size()));
    const FrontState front = frontState();
    // A signal given by hand shows on the strip whatever its option, in front of all but a menu.
    const bool alarm = day_.alarm().running();
    if (stripMayComeForward(front) || (alarm && !front.popupOpen))
        strip_.bringBack();
    else if (!stripShown(front.stripOption, front.trayAvailable) && !alarm)
        strip_.hide();   // a tray has come since: the option holds again
    if (viewerComesForward(front))
        viewer_.raise();
    sidePanel_.placeAtRest();
    // A tray may come or go while the program runs; the text takes clicks only without one. The
    // window manager copies the strip's input shape to its frame only once it manages the strip, so
    // a shape set around the strip's mapping can be lost: it is given again each round.
    strip_.updateInputMask(true);
}

} // namespace zv
