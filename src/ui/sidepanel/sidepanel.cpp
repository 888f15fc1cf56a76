/*
 * Runs the panel's window and its picture buttons. Mouse movement over a picture, timer ticks and
 * clicks all go to motion_, which holds the panel's state, and follow() then carries that state
 * over to the window's width, the picture positions, the mask and the two timers. The timers feed
 * the next change back, so the sliding keeps itself going until motion_ no longer asks for it. Any
 * new method that changes motion_ has to call follow() afterwards, or the window and timers stay
 * behind.
 */
#include "ui/sidepanel/sidepanel.h"

#include "ui/common/windowsystem.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace zv {

namespace {
QRegion opaqueRegion(const QImage &image)
{
    // Gives every pixel as a 32-bit QRgb, which the cast of the scan line below relies on.
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    QList<QRect> rects;
    for (int y = 0; y < img.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width();) {
            if (qAlpha(line[x]) == 0) {
                ++x;
                continue;
            }
            const int start = x;
            // Gathers a run of pixels with any alpha above 0, soft edges included. Alphas 0, 0,
            // 255, 80, 0 give one rectangle at x 2, 2 wide and 1 high.
            while (x < img.width() && qAlpha(line[x]) != 0)
                ++x;
            rects << QRect(start, y, x - start, 1);
        }
    }
    QRegion r;
    // setRects needs rectangles sorted by y, then x, that neither overlap nor touch sideways
    // within a row. The scan yields just that: rows from the top down, and at least one
    // transparent pixel between two runs.
    r.setRects(rects.constData(), int(rects.size()));
    return r;
}
} // namespace

PanelImage::PanelImage(const QImage &image, const QString &name, QWidget *parent)
    : QWidget(parent), image_(image), opaque_(opaqueRegion(image))
{
    setFixedSize(image.size());
    // Without tracking, Qt reports movement only while a button is held, and the panel would not
    // slide out on hover.
    setMouseTracking(true);
    setAccessibleName(name);
    setCursor(Qt::PointingHandCursor);
}

void PanelImage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, image_);
}

void PanelImage::mouseMoveEvent(QMouseEvent *) { emit mouseMoved(); }

void PanelImage::mousePressEvent(QMouseEvent *e)
{
    // Pressing another button clears the flag, so a left press followed by a right one no longer
    // counts as a click.
    pressed_ = e->button() == Qt::LeftButton;
}

void PanelImage::mouseReleaseEvent(QMouseEvent *e)
{
    // A widget keeps receiving the mouse while a button is held, so the release may come from
    // outside; dragging off the picture before letting go cancels the click.
    const bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    pressed_ = false;
    if (click)
        emit clicked();
}

SidePanel::SidePanel(SchoolDay &day, QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::WindowDoesNotAcceptFocus)
{
    // A click on a picture never takes the keyboard from what the user is typing in. Where no
    // picture is, the window is see-through and the mask lets the mouse through to what lies beneath.
    setWindowTitle(QStringLiteral("Боковая панель"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    timetablePicture = new PanelImage(panelPicture(PanelPicture::Timetable), QStringLiteral("Расписание уроков"), this);
    menuPagePicture = new PanelImage(panelPicture(PanelPicture::Menu), QStringLiteral("Меню"), this);
    bellsPicture = new PanelImage(panelPicture(PanelPicture::Bells), QStringLiteral("Расписание звонков"), this);
    for (PanelImage *img : {timetablePicture, menuPagePicture, bellsPicture})
        connect(img, &PanelImage::mouseMoved, this, &SidePanel::hover);
    connect(timetablePicture, &PanelImage::clicked, this, &SidePanel::onTimetableClicked);
    connect(menuPagePicture, &PanelImage::clicked, this, &SidePanel::onMenuPageClicked);
    connect(bellsPicture, &PanelImage::clicked, this, &SidePanel::onBellsClicked);

    animationTimer.setInterval(SidePanelMotion::kStepMs);
    // Qt's default coarse timer may be off by about 5 percent, to the detriment of an even slide.
    animationTimer.setTimerType(Qt::PreciseTimer);
    connect(&animationTimer, &QTimer::timeout, this, &SidePanel::animationStep);
    stayOutTimer.setInterval(SidePanelMotion::kStayOutMs);
    connect(&stayOutTimer, &QTimer::timeout, this, &SidePanel::stayOutEnded);

    // Visible as the option says now; loading and saving the settings apply it again.
    setVisible(day.settings().sidePanel);
    connect(&day, &SchoolDay::settingsApplied, this, [this](const Settings &s) { setVisible(s.sidePanel); });
    follow();
    placeAtRest();
}

void SidePanel::showEvent(QShowEvent *e)
{
    // Still unmapped here: the states go out with the map request.
    keepOffTaskbar(this);
    QWidget::showEvent(e);
}

void SidePanel::follow()
{
    setFixedSize(motion_.width(), SidePanelMotion::kHeight);
    QRegion shape;
    PanelImage *images[] = {timetablePicture, menuPagePicture, bellsPicture};
    for (int i = 0; i < SidePanelMotion::kPictures; ++i) {
        // The pictures are stacked without gaps: picture i starts i picture heights down.
        const QPoint at(motion_.offset(i), i * SidePanelMotion::kPictureHeight);
        images[i]->move(at);
        shape += images[i]->opaque().translated(at);
    }
    // Cut to the window, so that parts of pictures reaching past its edge are left out; this needs
    // the new size set above.
    setMask(shape & rect());
    // Timers are touched only when their state differs: start() on a running timer begins its
    // interval anew, so repeated calls would keep putting off the tick. Neither timer is
    // single-shot; they run until stopped here.
    if (motion_.animating() != animationTimer.isActive())
        motion_.animating() ? animationTimer.start() : animationTimer.stop();
    if (motion_.stayingOut() != stayOutTimer.isActive())
        motion_.stayingOut() ? stayOutTimer.start() : stayOutTimer.stop();
}

void SidePanel::hover()
{
    // Called for every mouse movement, so the window is updated only when motion_ returns true.
    if (motion_.hover())
        follow();
}

void SidePanel::retract()
{
    motion_.retract();
    follow();
}

void SidePanel::animationStep()
{
    motion_.animationStep();
    follow();
}

void SidePanel::stayOutEnded()
{
    motion_.stayOutEnded();
    follow();
}

void SidePanel::onTimetableClicked()
{
    // Retracts first, so the panel is already on its way back when the receivers of the signal
    // open their windows.
    retract();
    emit timetableRequested();
}

void SidePanel::onMenuPageClicked()
{
    retract();
    emit menuPageRequested();
}

void SidePanel::onBellsClicked()
{
    retract();
    emit bellsRequested();
}

void SidePanel::placeAtRest()
{
    if (!motion_.atRest())
        return;
    // The height is read anew on each call, so a changed screen resolution is picked up the next
    // time; with no screen the panel stays where it is.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(SidePanelMotion::restingPlace(screen->geometry().height()));
}

} // namespace zv
