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
    static constexpr int flx = -97;   // left edge at rest; -flx is the pictures' offset when out
    static constexpr int smes = 20;   // pixels per tick
    static constexpr int kStepMs = 1;      // Timer1
    static constexpr int kStayOutMs = 800; // Timer2

    enum Mov { AtRest = 0, Moving = 1, Reached = 2, Out = 3 };

    // Top-left corner of the panel at rest on a primary screen of this height.
    static QPoint restingPlace(int screenHeight);

    // The mouse moved over a picture: slides out when at rest, otherwise nothing. True when it
    // started sliding.
    bool sImage1MouseMove();
    // Starts sliding in (clicks and the end of the stay-out time).
    void Skrit();
    // One animation step (a Timer1 tick).
    void Timer1Timer();
    // The stay-out time is over.
    void Timer2Timer() { Skrit(); }

    int offset(int picture) const { return offsets_[picture]; }
    int width() const { return width_; }
    int mov() const { return mov_; }
    int dx() const { return dx_; }
    bool timer1() const { return timer1_; }
    bool timer2() const { return timer2_; }
    // The placement routine may put the panel back only when no movement or stay-out is running.
    bool atRest() const { return !timer1_ && !timer2_; }

private:
    void slideOut();
    void slideIn();
    std::array<int, kPictures> offsets_{0, 0, 0};
    int width_ = kPictureWidth;
    int mov_ = AtRest;
    int dx_ = 1;
    bool timer1_ = false;
    bool timer2_ = false;
};

} // namespace zv
