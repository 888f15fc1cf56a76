/*
 * Paints a checkable button as a rounded track with a white thumb, reading colour and position
 * from isChecked() at each paint.
 */
#include "ui/settings/toggleswitch.h"

#include <QPainter>

namespace zv {

ToggleSwitch::ToggleSwitch(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 3, -1, -3);
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    p.setBrush(isChecked() ? QColor(0x3d, 0x8b, 0xd9) : QColor(0xdd, 0xdd, 0xdd));
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // At 44 by 22 the thumb is 18 wide, so x is 24 when on and 2 when off.
    const qreal d = height() - 4;
    const qreal x = isChecked() ? width() - d - 2 : 2;
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, 2, d, d));
}

} // namespace zv
