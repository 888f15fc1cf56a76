#include "sidepanel/placement.h"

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

bool stripMayComeForward(const FrontState &s)
{
    return !s.settingsVisible && !s.viewerVisible && !s.popupOpen && s.stripOption;
}

} // namespace zv
