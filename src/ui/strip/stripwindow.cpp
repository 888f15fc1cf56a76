#include "ui/strip/stripwindow.h"

#include "ui/about/aboutwindow.h"
#include "ui/common/errors.h"
#include "ui/common/icons.h"
#include "core/journal.h"
#include "core/soundchoice.h"
#include "ui/common/windowsystem.h"
#include "ui/viewer/viewerwindow.h"
#include "ui/settings/settingswindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSystemTrayIcon>

namespace zv {

void ClickLabel::mousePressEvent(QMouseEvent *e)
{
    QLabel::mousePressEvent(e);
    emit clicked();
}

StripWindow::StripWindow(SchoolDay &day, SecondTimer::Clock clock, QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::WindowDoesNotAcceptFocus),
      day_(day), clock_(std::move(clock))
{
    // The strip never takes the keyboard from what the user is typing in, at start or when brought back.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(caption());
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(302, 36);

    const auto picture = [this](int x, bool left, const QColor &c) {
        auto *img = new ClickLabel(this);
        img->setGeometry(x, 0, 15, 36);
        img->setPixmap(chevron(left, c));
        img->setAlignment(Qt::AlignCenter);
        img->hide();
        return img;
    };
    whitePreviousArrow = picture(0, true, kWhite);
    blackPreviousArrow = picture(15, true, Qt::black);
    blackNextArrow = picture(272, false, Qt::black);
    whiteNextArrow = picture(287, false, kWhite);
    for (ClickLabel *l : {whitePreviousArrow, blackPreviousArrow})
        l->setAccessibleName(QStringLiteral("Предыдущее расписание"));
    for (ClickLabel *l : {whiteNextArrow, blackNextArrow})
        l->setAccessibleName(QStringLiteral("Следующее расписание"));
    for (ClickLabel *l : {whitePreviousArrow, blackPreviousArrow})
        connect(l, &ClickLabel::clicked, this, &StripWindow::onPreviousSchemeClicked);
    for (ClickLabel *l : {whiteNextArrow, blackNextArrow})
        connect(l, &ClickLabel::clicked, this, &StripWindow::onNextSchemeClicked);

    textLabel = new QLabel(this);
    textLabel->setGeometry(30, 0, 242, 36);
    textLabel->setAlignment(Qt::AlignCenter);
    textLabel->setAttribute(Qt::WA_TranslucentBackground);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(11);
    f.setBold(true);
    textLabel->setFont(f);
    setTextColour(kWhite);
    setStripText(day_.stripText());
    for (QLabel *l : {static_cast<QLabel *>(whitePreviousArrow), static_cast<QLabel *>(whiteNextArrow), static_cast<QLabel *>(blackPreviousArrow),
                      static_cast<QLabel *>(blackNextArrow), textLabel})
        l->installEventFilter(this);

    trayMenu = new QMenu(this);
    QMenu *bells = trayMenu->addMenu(menuIcon(MenuIcon::Bells), QStringLiteral("Звонки"));
    bellsMenuAction = bells->menuAction();
    settingsAction = bells->addAction(menuIcon(MenuIcon::Settings), QStringLiteral("Настройки"), this, &StripWindow::onSettingsClicked);
    refreshAction = bells->addAction(menuIcon(MenuIcon::Refresh), QStringLiteral("Обновить"), this, &StripWindow::onRefreshClicked);
    QMenu *handBell = bells->addMenu(QStringLiteral("Подать звонок"));
    for (const HandBell &b : kHandBells) {
        const QString kind = QString::fromLatin1(b.kind);
        handBell->addAction(QString::fromUtf8(b.caption), this, [this, kind] { emit handBellClicked(kind); });
    }
    bells->addAction(QStringLiteral("Остановить звук"), this, &StripWindow::stopSoundClicked);
    timetableAction = trayMenu->addAction(menuIcon(MenuIcon::Timetable), QStringLiteral("Расписание уроков"), this, &StripWindow::onTimetableClicked);
    menuPageAction = trayMenu->addAction(menuIcon(MenuIcon::Menu), QStringLiteral("Меню"), this, &StripWindow::onMenuPageClicked);
    aboutAction = trayMenu->addAction(QStringLiteral("О программе"), this, &StripWindow::showAbout);
    exitAction = trayMenu->addAction(menuIcon(MenuIcon::Exit), QStringLiteral("Выход"), this, &StripWindow::onExitClicked);
    timetableAction->setEnabled(false);
    menuPageAction->setEnabled(false);
    connect(trayMenu, &QMenu::aboutToShow, this, [this] { trayMenuOpen = 1; });
    connect(trayMenu, &QMenu::aboutToHide, this, [this] { trayMenuOpen = 0; });

    trayIcon = new QSystemTrayIcon(programIcon(), this);
    trayIcon->setToolTip(QStringLiteral("Кварелла"));
    trayIcon->setContextMenu(trayMenu);
    trayIcon->show();
    setWindowIcon(programIcon());

    connect(&day_, &SchoolDay::stripTextChanged, this, &StripWindow::setStripText);
    // "Информация на панели задач" as saved or loaded.
    connect(&day_, &SchoolDay::settingsApplied, this, [this](const Settings &s) { setVisible(s.strip); });
    // The strip comes back to the front on the tick's text, when nothing of ours is in the way.
    connect(&day_, &SchoolDay::tickTextShown, this, [this] {
        if (stripMayComeForward(frontState()))
            bringBack();
    });
    connect(&day_, &SchoolDay::problem, this, &showError);

    // Out of sight until the placement routine puts the strip in its place.
    move(-width(), -height());
    trayMenuOpen = 0;
}

void StripWindow::setStripText(const QString &text)
{
    // The engine writes the text every second; it changes once a minute.
    if (text == text_)
        return;
    text_ = text;
    QString shown = text;
    textLabel->setText(shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    fitText();
}

void StripWindow::fitText()
{
    const QFontMetrics fm(textLabel->font());
    int textWidth = 0;
    for (const QString &line : textLabel->text().split(QLatin1Char('\n')))
        textWidth = std::max(textWidth, fm.horizontalAdvance(line));
    // A few pixels spare for the label's own margins.
    const int w = std::max(kMinWidth, textWidth + 2 * kArrowsWidth + 6);
    if (w == width())
        return;
    setFixedSize(w, height());
    textLabel->setGeometry(kArrowsWidth, 0, w - 2 * kArrowsWidth, height());
    blackNextArrow->move(w - kArrowsWidth, 0);
    whiteNextArrow->move(w - kArrowsWidth / 2, 0);
}

void StripWindow::setTextColour(const QColor &c)
{
    QPalette pal = textLabel->palette();
    pal.setColor(QPalette::WindowText, c);
    textLabel->setPalette(pal);
}

QColor StripWindow::textColour() const
{
    return textLabel->palette().color(QPalette::WindowText);
}

void StripWindow::showArrows()
{
    showArrows(textColour() == kWhite);
}

void StripWindow::showArrows(bool white)
{
    whitePreviousArrow->setVisible(white);
    whiteNextArrow->setVisible(white);
    blackPreviousArrow->setVisible(!white);
    blackNextArrow->setVisible(!white);
}

void StripWindow::hideArrows()
{
    for (QLabel *l : {whitePreviousArrow, whiteNextArrow, blackPreviousArrow, blackNextArrow})
        l->hide();
}

FrontState StripWindow::frontState() const
{
    FrontState st;
    st.settingsVisible = settingsWindow_ && settingsWindow_->isVisible();
    st.viewerVisible = viewer_ && viewer_->isVisible();
    st.popupOpen = trayMenuOpen == 1 || QApplication::activePopupWidget() != nullptr;
    st.stripOption = day_.settings().strip;
    return st;
}

void StripWindow::bringBack()
{
    show();
    raise();
    // Qt sends queued requests when it next handles window-system events: the raise must go now.
    flushWindowSystem();
}

QRegion StripWindow::inputRegion() const
{
    QRegion r;
    for (QLabel *l : {whitePreviousArrow, whiteNextArrow, blackPreviousArrow, blackNextArrow})
        if (l->isVisibleTo(this))
            r += l->geometry();
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        r += textLabel->geometry();
    return r;
}

void StripWindow::updateInputMask(bool again)
{
    if (!testAttribute(Qt::WA_WState_Created))
        return;   // showEvent sets it
    const QRegion r = inputRegion();
    if (inputRegion_ == r && !again)
        return;
    inputRegion_ = r;
    setInputRegion(this, r);
}

void StripWindow::showEvent(QShowEvent *e)
{
    // Still unmapped here: the states go out with the map request.
    keepOffTaskbar(this);
    inputRegion_.reset();
    updateInputMask();
    QWidget::showEvent(e);
}

void StripWindow::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    updateInputMask();
}

bool StripWindow::eventFilter(QObject *watched, QEvent *e)
{
    switch (e->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
        updateInputMask();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, e);
}

void StripWindow::onPreviousSchemeClicked() { day_.stepScheme(-1); }
void StripWindow::onNextSchemeClicked() { day_.stepScheme(+1); }

void StripWindow::onExitClicked()
{
    close();
    QApplication::quit();
}

void StripWindow::showAbout()
{
    if (!aboutWindow_)
        aboutWindow_ = new AboutWindow(this);
    aboutWindow_->showRows(aboutRows(currentAboutFacts(day_.shared(), settingsWindow_ ? settingsWindow_->link : nullptr, clock_().date())));
    aboutWindow_->show();
    aboutWindow_->raise();
    aboutWindow_->activateWindow();
}

void StripWindow::onSettingsClicked()
{
    if (viewer_)
        viewer_->hide();
    if (settingsWindow_)
        settingsWindow_->openSettings();
}

void StripWindow::onTimetableClicked()
{
    if (viewer_)
        viewer_->open(ViewerMode::Timetable);
}

void StripWindow::onMenuPageClicked()
{
    if (viewer_)
        viewer_->open(ViewerMode::Menu);
}

void StripWindow::onRefreshClicked()
{
    if (settingsWindow_)
        settingsWindow_->applySource();
}

void StripWindow::contextMenuEvent(QContextMenuEvent *e)
{
    // Without a system tray the strip itself offers the tray menu, so the settings stay reachable.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        trayMenu->popup(e->globalPos());
}

void StripWindow::setTrayNote(const QString &key, const QString &text)
{
    if (text.isEmpty())
        trayNotes_.remove(key);
    else
        trayNotes_.insert(key, text);
    QStringList lines{QStringLiteral("Кварелла")};
    lines += trayNotes_.values();
    trayIcon->setToolTip(lines.join(QLatin1Char('\n')));
}

bool StripWindow::trayMessage(const QString &title, const QString &text, int msecs)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable() || !QSystemTrayIcon::supportsMessages())
        return false;
    trayIcon->showMessage(title, text, QSystemTrayIcon::Warning, msecs);
    return true;
}

} // namespace zv
