#include "core/placement.h"

#include <algorithm>

namespace zv {

int halfToEven(int n)
{
    const int q = n / 2;             // n is even: exact
    if (n % 2 == 0)
        return q;
    // n is odd: q and q ± 1 are the neighbours of n / 2; take the even one.
    const int other = n > 0 ? q + 1 : q - 1;
    return q % 2 == 0 ? q : other;
}

QPoint stripPosition(int desktopHeight, int screenWidth, QSize strip)
{
    return {halfToEven(screenWidth) - halfToEven(strip.width()), desktopHeight - strip.height()};
}

QPoint fitInside(const QRect &area, QSize frame)
{
    const auto axis = [](int start, int length, int size) { return start + std::max(0, (length - size) / 2); };
    return {axis(area.left(), area.width(), frame.width()), axis(area.top(), area.height(), frame.height())};
}

WindowFit fitWindow(QSize designed, QSize available, QMargins frame, int scrollBar)
{
    // Never so small that the controls cannot be reached by scrolling.
    const QSize room = QSize(available.width() - frame.left() - frame.right(),
                             available.height() - frame.top() - frame.bottom())
                           .expandedTo(QSize(320, 240));
    bool cutWidth = designed.width() > room.width();
    bool cutHeight = designed.height() > room.height();
    if (!cutWidth && !cutHeight)
        return {designed, false};
    // A vertical bar can make the width too narrow, and so on: twice settles it.
    for (int pass = 0; pass < 2; ++pass) {
        cutWidth = designed.width() + (cutHeight ? scrollBar : 0) > room.width();
        cutHeight = designed.height() + (cutWidth ? scrollBar : 0) > room.height();
    }
    const QSize wanted(designed.width() + (cutHeight ? scrollBar : 0), designed.height() + (cutWidth ? scrollBar : 0));
    return {wanted.boundedTo(room), true};
}

bool stripShown(bool option, bool trayAvailable)
{
    return option || !trayAvailable;
}

bool stripMayComeForward(const FrontState &s)
{
    return !s.settingsVisible && !s.viewerVisible && !s.popupOpen && stripShown(s.stripOption, s.trayAvailable);
}

bool viewerComesForward(const FrontState &s)
{
    return s.viewerVisible && !s.popupOpen;
}

} // namespace zv
