/*
 * Paints the side panel's pictures from code, without image files. panelPicture takes the colour
 * and caption for the wanted picture from styleOf, draws the tab and the badge, and then passes
 * its painter to the one drawing function for that picture. Those functions use fixed coordinates
 * of the whole image, grouped around the badge's centre at (44, 50), so the painter must reach
 * them without any translation or rotation. Nothing is kept between calls: each one paints a new
 * image.
 */
#include "ui/sidepanel/panelpictures.h"

#include "core/sidepanelmotion.h"

#include <QPainter>
#include <QPainterPath>

namespace zv {

namespace {

constexpr int kW = SidePanelMotion::kPictureWidth;
constexpr int kH = SidePanelMotion::kPictureHeight;
constexpr int kTabWidth = 16;   // the right-most 8 columns show at rest

struct Style {
    QColor colour;
    QString caption;
};

Style styleOf(PanelPicture which)
{
    switch (which) {
    case PanelPicture::Timetable:
        return {QColor(0x2a, 0x64, 0xc5), QStringLiteral("Расписание")};
    case PanelPicture::Menu:
        return {QColor(0xe0, 0x76, 0x12), QStringLiteral("Меню")};
    case PanelPicture::Bells:
        return {QColor(0x2e, 0x9a, 0x4c), QStringLiteral("Звонки")};
    }
    // Reached only with a value outside the three enumerators: an invalid colour and no caption.
    return {};
}

void drawTimetable(QPainter &p)
{
    // A sheet with a ruled table.
    const QRectF sheet(26, 26, 36, 46);
    p.setPen(QPen(QColor(0x1d, 0x3f, 0x7a), 2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(sheet, 3, 3);
    p.setPen(QPen(QColor(0x2a, 0x64, 0xc5), 1.5));
    // Rules at y 36, 43, 50, 57 and 64, each from x 30 to 58, as a QRectF's right() is exactly
    // left plus width.
    for (int y = 36; y <= 64; y += 7)
        p.drawLine(QPointF(sheet.left() + 4, y), QPointF(sheet.right() - 4, y));
    p.drawLine(QPointF(38, 33), QPointF(38, 68));
    p.setBrush(QColor(0x2a, 0x64, 0xc5));
    p.setPen(Qt::NoPen);
    // The heading bar covers y 30 to 34 and is painted last, over the top of the column line that
    // starts at 33.
    p.drawRect(QRectF(sheet.left() + 4, 30, sheet.width() - 8, 4));
}

void drawMenu(QPainter &p)
{
    // A plate between a fork and a knife.
    p.setPen(QPen(QColor(0x9a, 0x4a, 0x05), 2));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(44, 50), 15, 15);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(44, 50), 9, 9);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20, 40), QPointF(20, 68));   // fork
    // The prongs stand 3 apart, so the handle's pen of width 3 would merge them; 1.5 leaves gaps.
    p.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap));
    for (int x : {17, 20, 23})
        p.drawLine(QPointF(x, 30), QPointF(x, 41));
    QPainterPath knife;
    knife.moveTo(68, 30);
    knife.cubicTo(74, 36, 74, 46, 69, 50);
    knife.lineTo(69, 68);
    knife.lineTo(67, 68);
    knife.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(knife);
}

void drawBells(QPainter &p)
{
    // A school bell with its clapper.
    QPainterPath bell;
    // The outline is symmetrical about x 44: each point x on the right has its partner at 88 - x
    // on the left, as 58 and 30 or 64 and 24. Change both sides together.
    bell.moveTo(44, 26);
    bell.cubicTo(56, 26, 58, 38, 58, 50);
    bell.cubicTo(58, 58, 64, 62, 64, 66);
    bell.lineTo(24, 66);
    bell.cubicTo(24, 62, 30, 58, 30, 50);
    bell.cubicTo(30, 38, 32, 26, 44, 26);
    p.setPen(QPen(QColor(0x7a, 0x55, 0x00), 2));
    p.setBrush(QColor(0xff, 0xd2, 0x3f));
    p.drawPath(bell);
    p.drawEllipse(QPointF(44, 70), 5, 5);
    p.setBrush(QColor(0x7a, 0x55, 0x00));
    p.drawEllipse(QPointF(44, 23), 3, 3);
}

} // namespace

QImage panelPicture(PanelPicture which)
{
    const Style st = styleOf(which);
    QImage img(kW, kH, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the alpha left here also decides which parts of the
    // panel take the mouse.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    // The tab along the right edge with its caption read from bottom to top.
    const QRectF tab(kW - kTabWidth, 2, kTabWidth, kH - 4);
    p.setPen(Qt::NoPen);
    p.setBrush(st.colour);
    p.drawRoundedRect(tab, 4, 4);
    // The caption is drawn in a shifted and turned coordinate system; without the matching restore
    // the badge and its figure would be turned as well.
    p.save();
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.translate(tab.center());
    p.rotate(-90);
    // After the quarter turn the tab's height is the text's width, so the two are swapped, and the
    // rectangle is centred on the origin that translate moved to the tab's centre.
    p.drawText(QRectF(-tab.height() / 2, -tab.width() / 2, tab.height(), tab.width()), Qt::AlignCenter, st.caption);
    p.restore();

    // The badge.
    const QPointF centre(44, 50);
    // The light spot sits up and to the left, at (32, 38). Beyond its radius of 50 the gradient
    // keeps the plain colour.
    QRadialGradient g(centre - QPointF(12, 12), 50);
    g.setColorAt(0, st.colour.lighter(150));
    g.setColorAt(1, st.colour);
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(g);
    p.drawEllipse(centre, 40, 40);

    switch (which) {
    case PanelPicture::Timetable:
        drawTimetable(p);
        break;
    case PanelPicture::Menu:
        drawMenu(p);
        break;
    case PanelPicture::Bells:
        drawBells(p);
        break;
    }
    // The painter must be finished with the image before it is returned.
    p.end();
    return img;
}

} // namespace zv
