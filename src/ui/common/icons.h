#pragma once
// The program's pictures, drawn in code: strip chevrons, the tray icon, the menu icons.
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace zv {

// An 11 x 36 chevron pointing left or right, on a transparent background.
QPixmap chevron(bool left, const QColor &colour);
// The program icon: a bell; also drawn at one size, for the desktop's icon files.
QIcon programIcon();
QImage programIconImage(int size);

// The tray menu's icons, by index.
enum class MenuIcon { Exit = 0, Menu = 1, Refresh = 2, Timetable = 3, Settings = 4, Bells = 5 };
QIcon menuIcon(MenuIcon which);

} // namespace zv
