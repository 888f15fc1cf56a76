/*
 * Lays the alarm's line over the strip as a label. stripLineChanged drives showLine, where an
 * empty text hides the bar. An event filter on the strip keeps the two the same size.
 */
#include "ui/strip/alarmbar.h"

#include "day/schoolday.h"

#include <QEvent>

namespace zv {

AlarmBar::AlarmBar(SchoolDay &day, QWidget *strip) : QLabel(strip)
{
    setObjectName(QStringLiteral("alarmBar"));   // its accessible name is its text
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kRed);
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(12);
    f.setBold(true);
    setFont(f);
    setGeometry(strip->rect());
    strip->installEventFilter(this);
    connect(&day.alarm(), &AlarmSignal::stripLineChanged, this, &AlarmBar::showLine);
    // The connection brings only later changes, so a signal already running when the bar is built
    // is picked up here.
    showLine(day.alarm().stripLine());
}

void AlarmBar::showLine(const QString &line)
{
    setText(line);
    setVisible(!line.isEmpty());
    // Only the bar goes away: a strip brought up below for a signal is not hidden again here.
    if (line.isEmpty())
        return;
    raise();
    // Over its usual place, whatever the strip's option says, and in front.
    if (!parentWidget()->isVisible()) {
        parentWidget()->show();
        parentWidget()->raise();
    }
}

bool AlarmBar::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == parentWidget() && e->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QLabel::eventFilter(watched, e);
}

} // namespace zv
