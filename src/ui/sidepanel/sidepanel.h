#pragma once
// The side panel: three picture buttons resting at the left screen edge that slide out on hover.
#include "ui/sidepanel/panelpictures.h"
#include "core/sidepanelmotion.h"
#include "day/schoolday.h"

#include <QRegion>
#include <QTimer>
#include <QWidget>

namespace zv {

// One picture of the panel: paints its image, reports mouse movement and clicks.
class PanelImage : public QWidget {
    Q_OBJECT
public:
    PanelImage(const QImage &image, const QString &name, QWidget *parent);
    // Where the picture is not fully transparent, in its own coordinates.
    QRegion opaque() const { return opaque_; }
signals:
    void mouseMoved();
    void clicked();
protected:
    void paintEvent(QPaintEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
private:
    QImage image_;
    QRegion opaque_;
    bool pressed_ = false;
};

class SidePanel : public QWidget {
    Q_OBJECT
public:
    // Shows or hides by the side-panel option of `day` as it is now and as it is saved or loaded.
    explicit SidePanel(SchoolDay &day, QWidget *parent = nullptr);

    void hover();
    void onTimetableClicked();
    void onMenuPageClicked();
    void onBellsClicked();
    void retract();
    void animationStep();
    void stayOutEnded();
    // The panel back at its resting place, unless it is moving or out (the placement routine).
    void placeAtRest();

    const SidePanelMotion &motion() const { return motion_; }

    QTimer animationTimer;   // one animation step per tick
    QTimer stayOutTimer;     // the time the panel stays out

signals:
    void timetableRequested();
    void menuPageRequested();
    // "Расписание звонков": the bell-schedule part of the settings window.
    void bellsRequested();

protected:
    void showEvent(QShowEvent *e) override;

private:
    // Shows the motion's state: width, picture offsets, the clickable shape and the timers.
    void follow();
    SidePanelMotion motion_;
    PanelImage *timetablePicture, *menuPagePicture, *bellsPicture;
};

} // namespace zv
