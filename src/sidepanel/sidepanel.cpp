/*
 * Shows a small frameless window with three clickable pictures that slides out from the left
 * screen edge. Mouse moves, clicks and timer ticks go to motion_, which decides the offsets, the
 * width and which timers should run; follow then applies that state to the widgets, the window
 * mask and the real timers. A change to motion_ therefore has no visible effect until follow is
 * called. Clicks slide the panel in and trigger actions of form1_, and the placement member puts
 * the panel back while it rests.
 */
#include "sidepanel/sidepanel.h"

#include "engine/stripwindow.h"
#include "engine/windowsystem.h"
#include "settings/settingswindow.h"

#include <QAction>
#include <QCheckBox>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace zv {

namespace {
// Turns runs of visible pixels into rectangles one pixel high: alpha 0, 255, 255, 0, 9 in row 4
// gives one at x = 1, two wide, and one at x = 4, one wide. Scanning by row and then left to right
// yields the sorted, non-touching rectangles that setRects requires.
QRegion opaqueRegion(const QImage &image)
{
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
            while (x < img.width() && qAlpha(line[x]) != 0)
                ++x;
            rects << QRect(start, y, x - start, 1);
        }
    }
    QRegion r;
    r.setRects(rects.constData(), int(rects.size()));
    return r;
}
} // namespace

PanelImage::PanelImage(const QImage &image, const QString &name, QWidget *parent)
    : QWidget(parent), image_(image), opaque_(opaqueRegion(image))
{
    setFixedSize(image.size());
    // Without tracking, move events come only while a button is held, and hovering could not start
    // the slide.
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
    pressed_ = e->button() == Qt::LeftButton;
}

void PanelImage::mouseReleaseEvent(QMouseEvent *e)
{
    // A click needs a left press and a left release inside the picture; dragging off it before
    // letting go cancels.
    const bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    pressed_ = false;
    if (click)
        emit clicked();
}

SidePanel::SidePanel(StripWindow *form1, SettingsWindow *form3, QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::WindowDoesNotAcceptFocus),
      placement(form1), form1_(form1), form3_(form3)
{
    // A click on a picture never takes the keyboard from what the user is typing in. Where no
    // picture is, the window is see-through and the mask lets the mouse through to what lies beneath.
    setWindowTitle(QStringLiteral("Боковая панель"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    sImage1 = new PanelImage(panelPicture(PanelPicture::Timetable), QStringLiteral("Расписание уроков"), this);
    sImage2 = new PanelImage(panelPicture(PanelPicture::Menu), QStringLiteral("Меню"), this);
    sImage3 = new PanelImage(panelPicture(PanelPicture::Bells), QStringLiteral("Расписание звонков"), this);
    for (PanelImage *img : {sImage1, sImage2, sImage3})
        connect(img, &PanelImage::mouseMoved, this, &SidePanel::sImage1MouseMove);
    connect(sImage1, &PanelImage::clicked, this, &SidePanel::sImage1Click);
    connect(sImage2, &PanelImage::clicked, this, &SidePanel::sImage2Click);
    connect(sImage3, &PanelImage::clicked, this, &SidePanel::sImage3Click);

    Timer1.setInterval(SidePanelMotion::kStepMs);
    Timer1.setTimerType(Qt::PreciseTimer);
    connect(&Timer1, &QTimer::timeout, this, &SidePanel::Timer1Timer);
    Timer2.setInterval(SidePanelMotion::kStayOutMs);
    connect(&Timer2, &QTimer::timeout, this, &SidePanel::Timer2Timer);

    // FormCreate: visible as the option says now; loading and saving the settings apply it again.
    if (form3_) {
        setVisible(form3_->sCheckBox1->isChecked());
        connect(form3_, &SettingsWindow::sidePanelOption, this, &QWidget::setVisible);
    }
    follow();
    placeAtRest();
    placement.setSidePanel(this);
    placement.Timer3.start();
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
    PanelImage *images[] = {sImage1, sImage2, sImage3};
    for (int i = 0; i < SidePanelMotion::kPictures; ++i) {
        const QPoint at(motion_.offset(i), i * SidePanelMotion::kPictureHeight);
        images[i]->move(at);
        shape += images[i]->opaque().translated(at);
    }
    // A picture can hang over the window's edge, for instance at offset -3 while sliding in, so
    // the mask is cut to rect(). The fixed size has to be set first for rect() to be current.
    setMask(shape & rect());
    // Started or stopped only on a change: start() on a running QTimer begins its interval anew,
    // so a repeated start would put off the next tick.
    if (motion_.timer1() != Timer1.isActive())
        motion_.timer1() ? Timer1.start() : Timer1.stop();
    if (motion_.timer2() != Timer2.isActive())
        motion_.timer2() ? Timer2.start() : Timer2.stop();
}

void SidePanel::sImage1MouseMove()
{
    // False unless the panel was at rest, so the stream of move events does not lay out the panel
    // again and again.
    if (motion_.sImage1MouseMove())
        follow();
}

void SidePanel::Skrit()
{
    motion_.Skrit();
    follow();
}

void SidePanel::Timer1Timer()
{
    motion_.Timer1Timer();
    follow();
}

void SidePanel::Timer2Timer()
{
    motion_.Timer2Timer();
    follow();
}

// A disabled tray item (the viewers in local mode) ignores the trigger: the panel only slides in.
void SidePanel::sImage1Click()
{
    Skrit();
    form1_->N3->trigger();
}

void SidePanel::sImage2Click()
{
    Skrit();
    form1_->N6->trigger();
}

void SidePanel::sImage3Click()
{
    Skrit();
    form1_->N2->trigger();
    // Then only the bell-schedule part of the settings window.
    if (form3_)
        form3_->openSchedule();
}

void SidePanel::placeAtRest()
{
    // While the panel slides or stays out its position is left alone. At rest it is worked out
    // from the current primary screen, so a changed screen height is taken up at the next call.
    if (!motion_.atRest())
        return;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(SidePanelMotion::restingPlace(screen->geometry().height()));
}

} // namespace zv
