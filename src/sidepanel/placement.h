#pragma once
// Where the strip sits and when windows are brought to the front: the once-a-second placement.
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

struct FrontState {
    bool settingsVisible = false;   // the settings window is open
    bool viewerVisible = false;     // the timetable or menu viewer is open
    bool popupOpen = false;         // the tray menu is open
    bool stripOption = false;       // "Информация на панели задач"
};

// The strip is shown and brought to the front only when no other window of the program and no
// menu is open and the strip option is on.
bool stripMayComeForward(const FrontState &s);
// An open viewer is brought to the front, except while a menu is open.
bool viewerComesForward(const FrontState &s);

} // namespace zv
