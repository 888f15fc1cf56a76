#include "ui/sidepanel/placementroutine.h"

#include "ui/strip/stripwindow.h"
#include "ui/viewer/viewerwindow.h"
#include "core/placement.h"
#include "ui/sidepanel/sidepanel.h"

#include <QGuiApplication>
#include <QScreen>

namespace zv {

PlacementRoutine::PlacementRoutine(StripWindow *strip, QObject *parent) : QObject(parent), strip_(strip)
{
    placementTimer.setInterval(1000);
    connect(&placementTimer, &QTimer::timeout, this, &PlacementRoutine::placeWindows);
}

void PlacementRoutine::placeWindows()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The strip's window flags keep it off the taskbar; nothing to hide here each second.
    strip_->move(stripPosition(screen->virtualGeometry().height(), screen->geometry().width(), strip_->size()));
    const FrontState front = strip_->frontState();
    if (stripMayComeForward(front))
        strip_->bringBack();
    if (viewerComesForward(front))
        strip_->viewer()->raise();
    if (sidePanel_)
        sidePanel_->placeAtRest();
    // A tray may come or go while the program runs; the text takes clicks only without one. The
    // window manager copies the strip's input shape to its frame only once it manages the strip, so
    // a shape set around the strip's mapping can be lost: it is given again each round.
    strip_->updateInputMask(true);
}

} // namespace zv
