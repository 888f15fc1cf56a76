/*
 * Draws the school day's two lines of text between the scheme arrows and runs the tray icon with
 * its menu. The constructor reads the present text and arrows once; later text, arrows, colour and
 * notes arrive as SchoolDay signals. Clicks go back to the day as scheme steps or out as signals
 * for other windows, and stepping the scheme, ringing by hand, stopping the sound and quitting
 * pass the password guard first. Changes of size, or of a label's place or visibility, lead to
 * updateInputMask(), which keeps the clickable region in step with what is shown.
 */
#include "ui/strip/stripwindow.h"

#include "core/aboutinfo.h"
#include "core/placement.h"
#include "ui/common/icons.h"
#include "ui/common/passwordprompt.h"
#include "core/soundchoice.h"
#include "ui/common/windowsystem.h"
#include "ui/strip/alarmbar.h"
#include "ui/strip/alarmmenu.h"
#include "ui/strip/todaymenu.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QSystemTrayIcon>

namespace zv {

void ClickLabel::mousePressEvent(QMouseEvent *e)
{
    QLabel::mousePressEvent(e);
    // The signal goes out on the press itself, without waiting for the release.
    emit clicked();
}

StripWindow::StripWindow(SchoolDay &day, QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::WindowDoesNotAcceptFocus),
      day_(day)
{
    // The strip never takes the keyboard from what the user is typing in, at start or when brought back.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(programCaption());
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(302, 36);

    // Each picture is 15 pixels wide and starts hidden; showArrows() decides which pair appears.
    // The right-hand positions hold for the minimum width of 302 only: fitText() moves those two
    // when the strip widens.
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
    // One pair shows at a time, so both pairs have the same accessible names.
    whitePreviousArrow->setObjectName(QStringLiteral("whitePreviousArrow"));
    whiteNextArrow->setObjectName(QStringLiteral("whiteNextArrow"));
    blackPreviousArrow->setObjectName(QStringLiteral("blackPreviousArrow"));
    blackNextArrow->setObjectName(QStringLiteral("blackNextArrow"));
    for (ClickLabel *l : {whitePreviousArrow, blackPreviousArrow})
        l->setAccessibleName(QStringLiteral("Предыдущее расписание"));
    for (ClickLabel *l : {whiteNextArrow, blackNextArrow})
        l->setAccessibleName(QStringLiteral("Следующее расписание"));
    for (ClickLabel *l : {whitePreviousArrow, blackPreviousArrow})
        connect(l, &ClickLabel::clicked, this, &StripWindow::onPreviousSchemeClicked);
    for (ClickLabel *l : {whiteNextArrow, blackNextArrow})
        connect(l, &ClickLabel::clicked, this, &StripWindow::onNextSchemeClicked);

    textLabel = new QLabel(this);
    textLabel->setObjectName(QStringLiteral("stripText"));   // its accessible name is its text
    textLabel->setGeometry(30, 0, 242, 36);
    textLabel->setAlignment(Qt::AlignCenter);
    textLabel->setAttribute(Qt::WA_TranslucentBackground);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(11);
    f.setBold(true);
    textLabel->setFont(f);
    setTextColour(kWhite);
    // This must follow the arrows and the font: setStripText() calls fitText(), which measures
    // with the label's font and moves the right-hand arrows.
    setStripText(day_.stripText());
    // The strip gets no event of its own when a child moves or hides, so eventFilter() watches the
    // labels that make up the input region.
    for (QLabel *l : {static_cast<QLabel *>(whitePreviousArrow), static_cast<QLabel *>(whiteNextArrow), static_cast<QLabel *>(blackPreviousArrow),
                      static_cast<QLabel *>(blackNextArrow), textLabel})
        l->installEventFilter(this);

    trayMenu = new QMenu(this);
    trayMenu->setObjectName(QStringLiteral("trayMenu"));
    QMenu *bells = trayMenu->addMenu(menuIcon(MenuIcon::Bells), QStringLiteral("Звонки"));
    bells->addAction(menuIcon(MenuIcon::Settings), QStringLiteral("Настройки"), this, &StripWindow::settingsRequested);
    bells->addAction(menuIcon(MenuIcon::Refresh), QStringLiteral("Обновить"), this, &StripWindow::refreshRequested);
    QMenu *handBell = bells->addMenu(QStringLiteral("Подать звонок"));
    for (const HandBell &b : kHandBells) {
        // The bell is captured by value, so the action keeps its own bell after the loop. The
        // password is asked here, so handBellClicked goes out only once it has been allowed.
        handBell->addAction(QString::fromUtf8(b.caption), this, [this, bell = b.bell] {
            if (passwordAllows(this, day_.passwordGuard()))
                emit handBellClicked(bell);
        });
    }
    bells->addAction(QStringLiteral("Остановить звук"), this, [this] {
        if (passwordAllows(this, day_.passwordGuard()))
            emit stopSoundClicked();
    });
    bells->addAction(QStringLiteral("Объявление…"), this, &StripWindow::announcementRequested);
    bells->addMenu(new AlarmMenu(day_, bells));
    bells->addMenu(new TodayMenu(day_, bells));
    timetableAction = trayMenu->addAction(menuIcon(MenuIcon::Timetable), QStringLiteral("Расписание уроков"), this, &StripWindow::timetableRequested);
    menuPageAction = trayMenu->addAction(menuIcon(MenuIcon::Menu), QStringLiteral("Меню"), this, &StripWindow::menuPageRequested);
    trayMenu->addAction(QStringLiteral("О программе"), this, &StripWindow::aboutRequested);
    trayMenu->addAction(menuIcon(MenuIcon::Exit), QStringLiteral("Выход"), this, &StripWindow::onExitClicked);
    // The server's pages exist only with the server source.
    for (QAction *a : {timetableAction, menuPageAction})
        a->setEnabled(day_.serverPagesOn());
    // menuOpen() reads this flag besides asking Qt for its active popup, so the tray menu counts
    // as open from its own show and hide signals.
    connect(trayMenu, &QMenu::aboutToShow, this, [this] { trayMenuOpen_ = true; });
    connect(trayMenu, &QMenu::aboutToHide, this, [this] { trayMenuOpen_ = false; });

    trayIcon = new QSystemTrayIcon(programIcon(), this);
    trayIcon->setToolTip(QStringLiteral("Кварелла"));
    trayIcon->setContextMenu(trayMenu);
    trayIcon->show();
    setWindowIcon(programIcon());

    connect(&day_, &SchoolDay::stripTextChanged, this, &StripWindow::setStripText);
    connect(&day_, &SchoolDay::stripTextShownChanged, textLabel, &QLabel::setVisible);
    connect(&day_, &SchoolDay::arrowsChanged, this, &StripWindow::showArrows);
    connect(&day_, &SchoolDay::serverPagesChanged, this, [this](bool on) {
        timetableAction->setEnabled(on);
        menuPageAction->setEnabled(on);
    });
    connect(&day_, &SchoolDay::trayNoteChanged, this, &StripWindow::setTrayNote);
    // "Информация на панели задач" and the text colour as saved or loaded.
    connect(&day_, &SchoolDay::settingsApplied, this, [this](const Settings &s) {
        // Unchanged keeps the colour the label already has, so applying other settings does not
        // reset it.
        if (s.colour != TextColour::Unchanged)
            setTextColour(s.colour == TextColour::White ? kWhite : kNearBlack);
        setVisible(stripShown(s.strip, QSystemTrayIcon::isSystemTrayAvailable()));
    });
    // The connections above bring only later changes, so the state at start is read here.
    textLabel->setVisible(day_.stripTextShown());
    showArrows(day_.arrows());

    new AlarmBar(day_, this);

    // Out of sight until the placement routine puts the strip in its place.
    move(-width(), -height());
}

void StripWindow::setStripText(const QString &text)
{
    // The engine writes the text every second; it changes once a minute.
    if (text == text_)
        return;
    // text_ keeps the CR LF form, for stripText() and for the comparison above; the label gets
    // plain LF, which fitText() splits on.
    text_ = text;
    QString shown = text;
    textLabel->setText(shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    fitText();
}

// The width follows the longer line both ways, down to kMinWidth. A line of 300 pixels gives 300 +
// 60 + 6 = 366: the label takes 306 from x = 30, and the next arrows move to 336 and 351. A line
// of 230 needs only 296, so the strip stays at 302.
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
    // The size is fixed, so a new width has to be set as a new fixed size. The arrows are placed
    // from the right edge afterwards, and their moves reach updateInputMask() through
    // eventFilter().
    setFixedSize(w, height());
    textLabel->setGeometry(kArrowsWidth, 0, w - 2 * kArrowsWidth, height());
    blackNextArrow->move(w - kArrowsWidth, 0);
    whiteNextArrow->move(w - kArrowsWidth / 2, 0);
}

void StripWindow::setTextColour(const QColor &c)
{
    // The label's palette is the only place the colour is kept; textColour() reads it back from
    // there.
    QPalette pal = textLabel->palette();
    pal.setColor(QPalette::WindowText, c);
    textLabel->setPalette(pal);
}

QColor StripWindow::textColour() const
{
    return textLabel->palette().color(QPalette::WindowText);
}

void StripWindow::showArrows(SchoolDay::Arrows arrows)
{
    // Any value other than these two hides both pairs.
    const bool white = arrows == SchoolDay::Arrows::ForWhiteText;
    const bool black = arrows == SchoolDay::Arrows::ForBlackText;
    whitePreviousArrow->setVisible(white);
    whiteNextArrow->setVisible(white);
    blackPreviousArrow->setVisible(black);
    blackNextArrow->setVisible(black);
}

bool StripWindow::menuOpen() const
{
    // The second test covers popups that are not the tray menu itself, such as an open submenu.
    return trayMenuOpen_ || QApplication::activePopupWidget() != nullptr;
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
    // Coordinates are the strip's own. With white arrows, a tray and the minimum width, the region
    // is two 15 by 36 boxes at x = 0 and x = 287; with no arrows and a tray it is empty.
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
    // Before the native window exists there is nothing to give a region to; the constructor's own
    // layout calls end here.
    if (!testAttribute(Qt::WA_WState_Created))
        return;   // showEvent sets it
    const QRegion r = inputRegion();
    // An unset inputRegion_ equals no region, not even an empty one, so the first call after a
    // reset goes through. Otherwise an equal region is not sent twice, though one change of layout
    // can bring several calls.
    if (inputRegion_ == r && !again)
        return;
    inputRegion_ = r;
    setInputRegion(this, r);
}

void StripWindow::showEvent(QShowEvent *e)
{
    // Still unmapped here: the states go out with the map request.
    keepOffTaskbar(this);
    // Forgetting the last region makes the next call send it again on every show, even when it has
    // not changed.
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
        // Qt has already updated the label's geometry and hidden flag when it sends these events,
        // so the region is computed from the new state. The event itself is only observed and goes
        // on to the label.
        updateInputMask();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, e);
}

void StripWindow::onPreviousSchemeClicked()
{
    // The guard is consulted at each click, and a refusal leaves the scheme as it is.
    if (passwordAllows(this, day_.passwordGuard()))
        day_.stepScheme(-1);
}

void StripWindow::onNextSchemeClicked()
{
    if (passwordAllows(this, day_.passwordGuard()))
        day_.stepScheme(+1);
}

void StripWindow::onExitClicked()
{
    // The tray is within any pupil's reach: quitting silences the school, so it is asked first.
    QMessageBox question(QMessageBox::Question, QStringLiteral("Кварелла"),
                         QStringLiteral("Завершить программу? Звонки перестанут звучать."),
                         QMessageBox::Yes | QMessageBox::No);
    question.setObjectName(QStringLiteral("exitQuestion"));
    // Enter pressed without reading keeps the program running.
    question.setDefaultButton(QMessageBox::No);
    question.setWindowFlag(Qt::WindowStaysOnTopHint);
    // The password is asked only after Yes; any other answer, or a refused password, leaves
    // everything running.
    if (question.exec() != QMessageBox::Yes || !passwordAllows(this, day_.passwordGuard()))
        return;
    close();
    QApplication::quit();
}

void StripWindow::contextMenuEvent(QContextMenuEvent *e)
{
    // Without a system tray the strip itself offers the tray menu, so the settings stay reachable.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        trayMenu->popup(e->globalPos());
}

void StripWindow::setTrayNote(const QString &key, const QString &text)
{
    // An empty text withdraws the note, so callers can pass their current warning without testing
    // it.
    if (text.isEmpty())
        trayNotes_.remove(key);
    else
        trayNotes_.insert(key, text);
    QStringList lines{QStringLiteral("Кварелла")};
    // QMap gives its values in key order, so the lines do not depend on which note came first:
    // "clock" stands above "sound output".
    lines += trayNotes_.values();
    trayIcon->setToolTip(lines.join(QLatin1Char('\n')));
}

void StripWindow::putAtTopOfMenu(const QList<QAction *> &lines)
{
    // value(0) is the present first action, so lines added by a later call stand above those of an
    // earlier one. In an empty menu it is null, and Qt then appends.
    trayMenu->insertActions(trayMenu->actions().value(0), lines);
}

bool StripWindow::trayMessage(const QString &title, const QString &text, int msecs)
{
    // False tells the caller that nothing was shown, so it can choose another way.
    if (!QSystemTrayIcon::isSystemTrayAvailable() || !QSystemTrayIcon::supportsMessages())
        return false;
    trayIcon->showMessage(title, text, QSystemTrayIcon::Warning, msecs);
    return true;
}

} // namespace zv
