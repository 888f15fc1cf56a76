#pragma once
// Where the strip sits and when windows are brought to the front: the once-a-second placement.
#include <QPoint>
#include <QSize>

namespace zv {

// Rounds n / 2 to the nearest integer, halves to the even neighbour.
int halfToEven(int n);

// The strip on the bottom edge of the whole desktop, centred on the primary screen.
QPoint stripPosition(int desktopHeight, int screenWidth, QSize strip);

struct FrontState {
    bool settingsVisible = false;   // the settings window is open
    bool viewerVisible = false;     // the timetable or menu viewer is open
    bool popupOpen = false;         // the tray menu is open
    bool stripOption = false;       // "Информация на панели задач"
};

// The strip is shown and brought to the front only when no other window of the program and no
// menu is open and the strip option is on.
bool stripMayComeForward(const FrontState &s);

} // namespace zv
