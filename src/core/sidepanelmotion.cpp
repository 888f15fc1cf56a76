/*
 * Slides three pictures out and in one after another, a fixed step per tick. hover() or retract()
 * sets the direction, and animationStep() then moves the offsets until all three have arrived and
 * the exact end values are set.
 */
#include "core/sidepanelmotion.h"

namespace zv {

namespace {
constexpr int kOut = -SidePanelMotion::kRestLeft;              // 97: offset of a picture fully out
constexpr int kFourSteps = 4 * SidePanelMotion::kStepPixels;   // 80: the next picture starts beyond it
constexpr int kNearHome = kOut - kFourSteps;                   // 17: likewise on the way in
} // namespace

QPoint SidePanelMotion::restingPlace(int screenHeight)
{
    // Screen heights are positive, so integer division rounds down.
    return {kRestLeft, screenHeight / 2 - 170};
}

bool SidePanelMotion::hover()
{
    if (phase_ != AtRest)
        return false;
    phase_ = Moving;
    dx_ = 1;
    animating_ = true;
    return true;
}

void SidePanelMotion::retract()
{
    // No phase is checked, so a slide out can be turned round midway; the offsets go on from where
    // they are.
    dx_ = -1;
    phase_ = Moving;
    animating_ = true;
    stayingOut_ = false;
}

void SidePanelMotion::animationStep()
{
    if (phase_ != Moving)
        return;
    if (dx_ == 1)
        slideOut();
    else
        slideIn();
}

void SidePanelMotion::slideOut()
{
    // The first picture goes 0, 20, ... 100 in five ticks, and the next starts in the tick that
    // passes 80, so all are out after 13. The width has grown to 205 by then and is set to 202.
    auto &o = offsets_;
    if (o[0] <= kOut) {
        o[0] += kStepPixels;
        width_ += kStepPixels;
    }
    if (o[0] > kFourSteps && o[1] < kOut)
        o[1] += kStepPixels;
    if (o[1] > kFourSteps && o[2] < kOut)
        o[2] += kStepPixels;
    if (o[0] > kOut && o[1] > kOut && o[2] > kOut) {
        phase_ = Reached;
        width_ = kOut + kPictureWidth;
        o = {kOut, kOut, kOut};
        phase_ = Out;
        stayingOut_ = true;
        animating_ = false;
    }
}

void SidePanelMotion::slideIn()
{
    // From 97 a picture goes 77, 57, 37, 17, -3, and the next starts once it is below 17. The
    // width shrinks only with the last picture.
    auto &o = offsets_;
    if (o[0] > 0)
        o[0] -= kStepPixels;
    if (o[0] < kNearHome && o[1] > 0)
        o[1] -= kStepPixels;
    if (o[1] < kNearHome && o[2] > 0) {
        o[2] -= kStepPixels;
        width_ -= kStepPixels;
    }
    if (o[0] <= 0 && o[1] <= 0 && o[2] <= 0) {
        phase_ = Reached;
        o = {0, 0, 0};
        width_ = kPictureWidth;
        phase_ = AtRest;
        stayingOut_ = false;
        animating_ = false;
    }
}

} // namespace zv
