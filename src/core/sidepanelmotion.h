#pragma once
// The side panel's sliding: where its three pictures and its width are after every animation tick.
#include <QPoint>

#include <array>

namespace zv {

class SidePanelMotion {
public:
    static constexpr int kPictureWidth = 105;
    static constexpr int kPictureHeight = 100;
    static constexpr int kPictures = 3;
    static constexpr int kHeight = kPictures * kPictureHeight;
    static constexpr int kRestLeft = -97;    // left edge at rest; -kRestLeft is the pictures' offset when out
    static constexpr int kStepPixels = 20;   // pixels per tick
    static constexpr int kStepMs = 1;        // animationTimer
    static constexpr int kStayOutMs = 800; // stayOutTimer

    enum Phase { AtRest = 0, Moving = 1, Reached = 2, Out = 3 };

    // Top-left corner of the panel at rest on a primary screen of this height.
    static QPoint restingPlace(int screenHeight);

    // The mouse moved over a picture: slides out when at rest, otherwise nothing. True when it
    // started sliding.
    bool hover();
    // Starts sliding in (clicks and the end of the stay-out time).
    void retract();
    // One animation step (an animationTimer tick).
    void animationStep();
    // The stay-out time is over.
    void stayOutEnded() { retract(); }

    int offset(int picture) const { return offsets_[picture]; }
    int width() const { return width_; }
    int phase() const { return phase_; }
    int dx() const { return dx_; }
    bool animating() const { return animating_; }
    bool stayingOut() const { return stayingOut_; }
    // The placement routine may put the panel back only when no movement or stay-out is running.
    bool atRest() const { return !animating_ && !stayingOut_; }

private:
    void slideOut();
    void slideIn();
    std::array<int, kPictures> offsets_{0, 0, 0};
    int width_ = kPictureWidth;
    int phase_ = AtRest;
    int dx_ = 1;
    bool animating_ = false;
    bool stayingOut_ = false;
};

} // namespace zv
