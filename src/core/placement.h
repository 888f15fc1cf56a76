#pragma once
// Where the strip sits and when windows are brought to the front: the once-a-second placement.
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace zv {

// Rounds n / 2 to the nearest integer, halves to the even neighbour.
int halfToEven(int n);

// The strip on the bottom edge of the whole desktop, centred on the primary screen.
QPoint stripPosition(int desktopHeight, int screenWidth, QSize strip);

// Top-left corner for a window frame of the given size: centred in the area and wholly inside it.
// A frame larger than the area keeps its top and left edges (title bar, menu) inside.
QPoint fitInside(const QRect &area, QSize frame);

// A fixed-size window on a desktop: its designed client size when that fits the available area
// with the window's frame, else the most that fits, its content then scrolling inside.
struct WindowFit {
    QSize size;
    bool scrolls = false;
};
// `scrollBar` is a scroll bar's thickness: a bar along one side takes that much from the other.
WindowFit fitWindow(QSize designed, QSize available, QMargins frame, int scrollBar);

struct FrontState {
    bool settingsVisible = false;   // the settings window is open
    bool viewerVisible = false;     // the timetable or menu viewer is open
    bool popupOpen = false;         // the tray menu is open
    bool stripOption = false;       // "Информация на панели задач"
    bool trayAvailable = true;      // a system tray shows the program's icon and menu
};

// Whether the strip is on screen at all: as its option says, and always where there is no tray,
// since its text then opens the program's menu: without it nothing would lead back.
bool stripShown(bool option, bool trayAvailable);
// The strip is brought to the front only when it is shown and no other window of the program
// and no menu is open.
bool stripMayComeForward(const FrontState &s);
// An open viewer is brought to the front, except while a menu is open.
bool viewerComesForward(const FrontState &s);

} // namespace zv
