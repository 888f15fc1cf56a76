#include "ui/strip/soundwarningview.h"

#include "core/soundoutput.h"
#include "ui/strip/stripwindow.h"

#include <QAction>
#include <QStyle>

namespace zv {

SoundWarningView::SoundWarningView(StripWindow &strip) : strip_(strip)
{
    line_ = new QAction(strip.style()->standardIcon(QStyle::SP_MessageBoxWarning), QString(), this);
    // A message, not a command: it does nothing, but stays enabled so it reads as clearly as the rest.
    separator_ = new QAction(this);
    separator_->setSeparator(true);
    line_->setVisible(false);
    separator_->setVisible(false);
    strip.putAtTopOfMenu({line_, separator_});
}

void SoundWarningView::showOutput(const QString &output)
{
    const QString warning = noSoundOutputWarning(output);
    line_->setText(warning);
    line_->setVisible(!warning.isEmpty());
    separator_->setVisible(!warning.isEmpty());
    strip_.setTrayNote(QStringLiteral("sound output"), warning);
}

} // namespace zv
