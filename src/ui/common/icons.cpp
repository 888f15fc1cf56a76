/*
 * Paints every picture at run time with QPainter, so no image file is loaded. Each function starts
 * from a transparent surface and strokes or fills shapes on it in pixel coordinates. One bell
 * outline, scaled by its side length, serves both the program icon and the Bells menu entry.
 * Functions that return a QPixmap or QIcon need a running QGuiApplication.
 */
#include "ui/common/icons.h"

#include <QPainter>
#include <QPainterPath>

namespace zv {

QPixmap chevron(bool left, const QColor &colour)
{
    QPixmap pm(11, 36);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(colour, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    // The 3-pixel pen reaches 1.5 beyond each point: from 2.5 - 1.5 = 1 to 8.5 + 1.5 = 10, so the
    // round caps stay inside the 11-pixel width.
    const qreal tip = left ? 2.5 : 8.5, back = left ? 8.5 : 2.5;
    const QPointF pts[] = {{back, 11}, {tip, 18}, {back, 25}};
    p.drawPolyline(pts, 3);
    return pm;
}

namespace {
// All coordinates are fractions of s, so the shape scales to any size: for s = 16 the rim runs
// from x = 1.6 to 14.4.
QPainterPath bellPath(qreal s)
{
    // A bell filling a square of side s.
    QPainterPath b;
    b.moveTo(0.50 * s, 0.08 * s);
    b.cubicTo(0.26 * s, 0.08 * s, 0.22 * s, 0.30 * s, 0.22 * s, 0.48 * s);
    b.lineTo(0.20 * s, 0.66 * s);
    b.lineTo(0.10 * s, 0.78 * s);
    b.lineTo(0.90 * s, 0.78 * s);
    b.lineTo(0.80 * s, 0.66 * s);
    b.lineTo(0.78 * s, 0.48 * s);
    b.cubicTo(0.78 * s, 0.30 * s, 0.74 * s, 0.08 * s, 0.50 * s, 0.08 * s);
    b.closeSubpath();
    b.addEllipse(QPointF(0.5 * s, 0.86 * s), 0.09 * s, 0.09 * s);
    return b;
}

QPixmap canvas(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    return pm;
}
} // namespace

QImage programIconImage(int size)
{
    // resources/zvonok.svg is the same picture for the desktop: change both together.
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The outline grows with the icon but stays at least one pixel wide: size 16 gives 0.67,
    // raised to 1, while size 48 gives 2.
    p.setPen(QPen(QColor(0x8a, 0x5a, 0x00), qMax(1.0, size / 24.0)));
    p.setBrush(QColor(0xf2, 0xb8, 0x1d));
    p.drawPath(bellPath(size));
    return img;
}

QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 22, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(programIconImage(size)));
    return icon;
}

QIcon menuIcon(MenuIcon which)
{
    QPixmap pm = canvas(16);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (which) {
    case MenuIcon::Exit:   // a red cross
        p.setPen(QPen(QColor(0xc6, 0x28, 0x28), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    case MenuIcon::Menu:   // a plate with a fork
        p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1.2));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(9.5, 8), 5.5, 5.5);
        p.drawEllipse(QPointF(9.5, 8), 3, 3);
        p.drawLine(QPointF(2, 2), QPointF(2, 14));
        p.drawLine(QPointF(1, 2), QPointF(1, 5));
        p.drawLine(QPointF(3, 2), QPointF(3, 5));
        break;
    case MenuIcon::Refresh: {   // a circular arrow
        p.setPen(QPen(QColor(0x1e, 0x88, 0x3c), 2, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // The arc starts at the top and sweeps 270 degrees, leaving the upper right quarter open
        // for the arrowhead.
        p.drawArc(QRectF(3, 3, 10, 10), 90 * 16, 270 * 16);
        QPolygonF head{{8, 0.5}, {12, 3}, {8, 5.5}};
        p.setBrush(QColor(0x1e, 0x88, 0x3c));
        p.setPen(Qt::NoPen);
        p.drawPolygon(head);
        break;
    }
    case MenuIcon::Timetable:   // a sheet with lines
        p.setPen(QPen(QColor(0x2b, 0x57, 0x9a), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 1.5, 11, 13));
        for (int y = 5; y <= 12; y += 3)
            p.drawLine(QPointF(4.5, y), QPointF(11.5, y));
        break;
    case MenuIcon::Settings: {   // a gear
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x60, 0x60, 0x70));
        // With the origin at the centre, each turn of 45 degrees places the next of eight teeth.
        // The disc of radius 5 is drawn afterwards to cover their inner ends, which start at
        // radius 4.
        p.translate(8, 8);
        for (int i = 0; i < 8; ++i) {
            p.drawRect(QRectF(-1.5, -7.5, 3, 3.5));
            p.rotate(45);
        }
        p.drawEllipse(QPointF(0, 0), 5, 5);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(0, 0), 2, 2);
        break;
    }
    case MenuIcon::Bells:
        p.setPen(QPen(QColor(0x8a, 0x5a, 0x00), 1));
        p.setBrush(QColor(0xf2, 0xb8, 0x1d));
        p.drawPath(bellPath(16));
        break;
    }
    return QIcon(pm);
}

} // namespace zv
