/*
 * Computes the slide out and in as plain numbers, without widgets or real timers. A picture moves
 * by smes per tick, and the next one waits until it has gone far enough. timer1_ and timer2_ are
 * requests that the owner carries out.
 */
#include "sidepanel/sidepanelmotion.h"

namespace zv {

namespace {
constexpr int kOut = -SidePanelMotion::flx;              // 97: offset of a picture fully out
constexpr int kFourSteps = 4 * SidePanelMotion::smes;    // 80: the next picture starts beyond it
constexpr int kNearHome = kOut - kFourSteps;             // 17: likewise on the way in
} // namespace

// A height of 1080 gives y = 540 - 170 = 370; at x = -97 a panel 105 wide leaves 8 pixels showing.
QPoint SidePanelMotion::restingPlace(int screenHeight)
{
    // Screen heights are positive, so integer division rounds down.
    return {flx, screenHeight / 2 - 170};
}

bool SidePanelMotion::sImage1MouseMove()
{
    if (mov_ != AtRest)
        return false;
    mov_ = Moving;
    dx_ = 1;
    timer1_ = true;
    return true;
}

void SidePanelMotion::Skrit()
{
    dx_ = -1;
    mov_ = Moving;
    timer1_ = true;
    timer2_ = false;
}

void SidePanelMotion::Timer1Timer()
{
    if (mov_ != Moving)
        return;
    if (dx_ == 1)
        slideOut();
    else
        slideIn();
}

// Offsets run 20, 40, 60, 80, 100, and at 100 the next picture starts in the same tick, so a full
// slide takes 13 ticks. The overshoot is then set back to 97 and the width from 205 to 202.
void SidePanelMotion::slideOut()
{
    auto &o = offsets_;
    if (o[0] <= kOut) {
        o[0] += smes;
        width_ += smes;
    }
    if (o[0] > kFourSteps && o[1] < kOut)
        o[1] += smes;
    if (o[1] > kFourSteps && o[2] < kOut)
        o[2] += smes;
    if (o[0] > kOut && o[1] > kOut && o[2] > kOut) {
        mov_ = Reached;
        width_ = kOut + kPictureWidth;
        o = {kOut, kOut, kOut};
        mov_ = Out;
        timer2_ = true;
        timer1_ = false;
    }
}

// From 97 a picture goes 77, 57, 37, 17, -3, and the next starts at -3, since 17 is not below 17.
// If the slide out was cut short, the final reset brings the width back to 105.
void SidePanelMotion::slideIn()
{
    auto &o = offsets_;
    if (o[0] > 0)
        o[0] -= smes;
    if (o[0] < kNearHome && o[1] > 0)
        o[1] -= smes;
    if (o[1] < kNearHome && o[2] > 0) {
        o[2] -= smes;
        width_ -= smes;
    }
    if (o[0] <= 0 && o[1] <= 0 && o[2] <= 0) {
        mov_ = Reached;
        o = {0, 0, 0};
        width_ = kPictureWidth;
        mov_ = AtRest;
        timer2_ = false;
        timer1_ = false;
    }
}

} // namespace zv
