// The settings window's margins, keyboard order, size, font and the names its controls give to
// screen readers.
#include "ui/common/windowsystem.h"
#include "ui/settings/settingswindow.h"
#include "ui/settings/toggleswitch.h"
#include "ui/settings/weekgrid.h"
#include "core/placement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>

namespace zv {

namespace {
// The window manager's frame around the window; none before it is framed.
QMargins frameOf(const QWidget *w)
{
    // Each margin is the distance between the same side of the two rectangles, so the one pixel by
    // which QRect's right() and bottom() fall short of the true edge cancels out. Equal rectangles
    // give 0 on all four sides; a frame starting at x 100 around content starting at x 108 gives a
    // left margin of 8.
    const QRect inner = w->geometry();
    const QRect outer = w->frameGeometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}
} // namespace

QFont SettingsWindow::windowFont()
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Asked first, because Qt would accept an absent family and substitute another font; this way
    // the system font's own family stays.
    if (QFontDatabase::families().contains(QStringLiteral("Segoe UI")))
        f.setFamily(QStringLiteral("Segoe UI"));
    f.setPointSize(9);
    return f;
}

void SettingsWindow::finishLayout()
{
    // findChildren descends through all levels, so groups inside groups are covered too. The
    // schedule group is among them, which is why its own margins are set after the loop.
    for (QGroupBox *g : findChildren<QGroupBox *>())
        if (g != weekGrid && g->layout())
            g->layout()->setContentsMargins(6, 2, 6, 2);
    if (QLayout *l = scheduleGroup->layout())
        l->setContentsMargins(6, 4, 6, 4);
    // The schedule takes what it needs; the settings group gets the rest.
    auto *root = qobject_cast<QBoxLayout *>(content_->layout());
    root->setStretchFactor(settingsGroup, 1);
    root->setStretchFactor(scheduleGroup, 0);
    root->setContentsMargins(6, 4, 6, 4);
    root->setSpacing(4);

    // The volume bars take the keyboard, after the options and before the sounds.
    for (QScrollBar *bar : {bellVolumeBar, musicVolumeBar})
        bar->setFocusPolicy(Qt::StrongFocus);
    const QList<QWidget *> order{localSourceSwitch, serverAddressEdit, serverPortEdit, whiteTextButton, blackTextButton, announceCheck,
                                 voiceModeButton, bellModeButton, sidePanelCheck, stripCheck, musicCheck, zeroLessonCheck,
                                 autostartCheck, breakInsteadCheck, bellVolumeBar, musicVolumeBar, beginChosenButton, beginRandomButton,
                                 beginVoicePicker, beginPreviewButton, breakChosenButton, breakRandomButton, breakVoicePicker, breakPreviewButton,
                                 endChosenButton, endRandomButton, endVoicePicker, endPreviewButton, saveSettingsButton};
    // Each call puts the second widget right after the first in the focus chain, so the pairs have
    // to run from front to back.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Inserted into the finished chain: computerNameEdit lands between serverPortEdit and
    // whiteTextButton, levellingCheck between musicCheck and zeroLessonCheck. Before the loop
    // these calls would be lost, as the loop puts its own neighbours directly after serverPortEdit
    // and musicCheck.
    setTabOrder(serverPortEdit, computerNameEdit);
    setTabOrder(musicCheck, levellingCheck);

    // The content keeps its designed size; a desktop too small for it (a low resolution, a large
    // scale factor) gets a window that fits, the content scrolling inside.
    contentScroller = new QScrollArea(this);
    contentScroller->setFrameShape(QFrame::NoFrame);
    // The scroll area becomes the parent of content_ and deletes it from now on.
    contentScroller->setWidget(content_);
    contentScroller->setAccessibleName(windowTitle());
    contentScroller->verticalScrollBar()->setAccessibleName(QStringLiteral("Прокрутка окна вверх и вниз"));
    contentScroller->horizontalScrollBar()->setAccessibleName(QStringLiteral("Прокрутка окна влево и вправо"));
    auto *window = new QVBoxLayout(this);
    // Any margin here would make the scroll area smaller than the window, and a window of exactly
    // the designed size would then need scroll bars.
    window->setContentsMargins(0, 0, 0, 0);
    window->addWidget(contentScroller);
    // Comes last, since fitting the window measures the scroll bars through contentScroller.
    setDesignedSize(QSize(kWindowWidth, kFullHeight));
}

void SettingsWindow::openSchedule()
{
    openSettings();
    // A layout skips a hidden widget, so the schedule group has the whole of the reduced height to
    // itself.
    settingsGroup->hide();
    setDesignedSize(QSize(kWindowWidth, kScheduleHeight));
    fitOnDesktop(this);
}

QSize SettingsWindow::designedSize() const
{
    return designedSize_;
}

void SettingsWindow::setDesignedSize(QSize size)
{
    designedSize_ = size;
    // The content gets the full size even when the window ends up smaller; that difference is what
    // the scroll area scrolls over.
    content_->setFixedSize(size);
    fitToDesktop();
}

void SettingsWindow::fitToDesktop()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    // An invalid size, which a default QSize is, means that no size has been designed yet; the
    // window is then left alone.
    if (!screen || !designedSize_.isValid())
        return;
    // Recorded before the window is resized: setFixedSize can send a Resize event back through
    // event(), which finds the frame unchanged and does not fit a second time.
    fittedFrame_ = frameOf(this);
    const WindowFit fit = fitWindow(designedSize_, screen->availableGeometry().size(), fittedFrame_,
                                    style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, contentScroller));
    setFixedSize(fit.size);
}

bool SettingsWindow::event(QEvent *e)
{
    const bool handled = QWidget::event(e);
    // The frame is known only once the window manager has framed the window: fit again then.
    if ((e->type() == QEvent::Move || e->type() == QEvent::Resize) && frameOf(this) != fittedFrame_) {
        fitToDesktop();
        // Placed only after the refit, when the window has its final size.
        fitOnDesktop(this);
    }
    return handled;
}

void SettingsWindow::nameControls()
{
    // Every group by its own title, not the title of the group around it.
    for (QGroupBox *g : findChildren<QGroupBox *>())
        g->setAccessibleName(g->title());
    announceModeGroup->setAccessibleName(QStringLiteral("Оповещение: голос или звонок"));
    localSourceSwitch->setAccessibleName(QStringLiteral("Загружать расписание локально (выключено: с сервера)"));
    serverAddressEdit->setAccessibleName(QStringLiteral("Адрес (IP)"));
    serverPortEdit->setAccessibleName(QStringLiteral("Порт"));
    computerNameEdit->setAccessibleName(QStringLiteral("Имя компьютера"));
    bellVolumeBar->setAccessibleName(QStringLiteral("Громкость оповещения"));
    musicVolumeBar->setAccessibleName(QStringLiteral("Громкость музыки"));
    levellingCheck->setAccessibleName(levellingCheck->text());
    const struct {
        QGroupBox *group;
        QRadioButton *chosen, *random;
        QComboBox *picker;
        QToolButton *preview;
    } sounds[] = {{beginSoundGroup, beginChosenButton, beginRandomButton, beginVoicePicker, beginPreviewButton},
                  {breakSoundGroup, breakChosenButton, breakRandomButton, breakVoicePicker, breakPreviewButton},
                  {endSoundGroup, endChosenButton, endRandomButton, endVoicePicker, endPreviewButton}};
    for (const auto &k : sounds) {
        // The prefix tells the three sound groups apart: the picker and preview names are the same
        // words in every row, so without the group's title a screen reader would read three
        // identical controls.
        const QString kind = k.group->title() + QStringLiteral(": ");
        k.chosen->setAccessibleName(kind + k.chosen->text());
        k.random->setAccessibleName(kind + k.random->text());
        k.picker->setAccessibleName(kind + QStringLiteral("звук"));
        k.preview->setAccessibleName(kind + QStringLiteral("прослушать"));
    }
    schemeListView->setAccessibleName(QStringLiteral("Список расписаний"));
    newSchemeEdit->setAccessibleName(QStringLiteral("Имя нового расписания"));
    addSchemeButton->setAccessibleName(QStringLiteral("Добавить расписание"));
}

} // namespace zv
