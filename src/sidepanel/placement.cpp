#include "sidepanel/placement.h"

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

bool stripMayComeForward(const FrontState &s)
{
    return !s.settingsVisible && !s.viewerVisible && !s.popupOpen && s.stripOption;
}

bool viewerComesForward(const FrontState &s)
{
    return s.viewerVisible && !s.popupOpen;
}

} // namespace zv
