#include "ui/strip/clockwarningview.h"

#include "core/clocksanity.h"
#include "ui/strip/stripwindow.h"

#include <QAction>
#include <QStyle>

namespace zv {

ClockWarningView::ClockWarningView(StripWindow &strip, ClockWatch &watch) : strip_(strip)
{
    line_ = new QAction(strip.style()->standardIcon(QStyle::SP_MessageBoxWarning), QString(), this);
    // A message, not a command: it does nothing, but stays enabled so it reads as clearly as the rest.
    separator_ = new QAction(this);
    separator_->setSeparator(true);
    strip.putAtTopOfMenu({line_, separator_});
    connect(&watch, &ClockWatch::warningChanged, this, &ClockWarningView::show);
    connect(&watch, &ClockWatch::trouble, this, &ClockWarningView::notify);
    show(watch.warning());
}

void ClockWarningView::show(const QString &warning)
{
    line_->setText(warning);
    line_->setVisible(!warning.isEmpty());
    separator_->setVisible(!warning.isEmpty());
    strip_.setTrayNote(QStringLiteral("clock"), warning);
}

void ClockWarningView::notify(const QString &line)
{
    strip_.trayMessage(QStringLiteral("Кварелла: часы компьютера"), line, 15000);
}

} // namespace zv
