#pragma once
// The side panel's three pictures, drawn here: a round badge with a figure and a coloured tab
// with a vertical caption along the right edge (the part that shows while the panel rests).
#include <QImage>

namespace zv {

enum class PanelPicture { Timetable, Menu, Bells };

// 105 x 100, transparent where nothing is drawn.
QImage panelPicture(PanelPicture which);

} // namespace zv
