#include "sidepanel/placementroutine.h"

#include "engine/stripwindow.h"
#include "server/viewerwindow.h"
#include "sidepanel/placement.h"
#include "sidepanel/sidepanel.h"

#include <QGuiApplication>
#include <QScreen>

namespace zv {

PlacementRoutine::PlacementRoutine(StripWindow *form1, QObject *parent) : QObject(parent), form1_(form1)
{
    Timer3.setInterval(1000);
    connect(&Timer3, &QTimer::timeout, this, &PlacementRoutine::Timer3Timer);
}

void PlacementRoutine::Timer3Timer()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The strip's window flags keep it off the taskbar; nothing to hide here each second.
    form1_->move(stripPosition(screen->virtualGeometry().height(), screen->geometry().width(), form1_->size()));
    const FrontState front = form1_->frontState();
    if (stripMayComeForward(front))
        form1_->bringBack();
    if (viewerComesForward(front))
        form1_->viewer()->raise();
    if (form4_)
        form4_->placeAtRest();
    // A tray may come or go while the program runs; the text takes clicks only without one. The
    // window manager copies the strip's input shape to its frame only once it manages the strip, so
    // a shape set around the strip's mapping can be lost: it is given again each round.
    form1_->updateInputMask(true);
}

} // namespace zv
