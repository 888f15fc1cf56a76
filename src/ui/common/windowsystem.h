#pragma once
// What the strip needs from an X11 desktop that Qt's window flags do not give: staying off the
// taskbar and the pager, letting clicks through, and raise requests that leave at once.
// Every function does nothing on platforms other than xcb (offscreen tests, Wayland).
#include <QRegion>

class QWidget;

namespace zv {

// Marks the top-level window as not for taskbars and pagers. Qt sets no such state for any window
// type (Qt::Tool only makes it a utility window, transient for Qt's hidden leader window, which
// panels such as tint2 list all the same). Call it while the window is unmapped, e.g. from
// showEvent: Qt keeps states found on the window when it maps it.
void keepOffTaskbar(QWidget *window);

// Mouse clicks reach the window only inside the region; elsewhere they go to what lies below.
// The drawing is not clipped.
void setInputRegion(QWidget *window, const QRegion &region);

// Puts the window with its frame wholly inside the primary screen's available area (off the panels),
// centred. The frame is known only once the window manager has framed the window, so a window not
// framed yet is fitted again when it is.
void fitOnDesktop(QWidget *window);

// Sends the requests queued on the connection (a raise) to the X server now, not at the next repaint.
void flushWindowSystem();

} // namespace zv
