/*
 * Shows the engine's text in a small frameless strip that stays on top, with arrows to change the
 * scheme and a tray icon with the menu. Each timeout of Timer2 hands the time to the engine, and
 * the report that comes back is turned into strip text, error boxes and a journal entry. The text
 * sets the strip's width, and changes to the labels reach updateInputMask() through the event
 * filter, so the clickable area follows them. The settings and viewer windows may be null, so they
 * are checked before use.
 */
#include "engine/stripwindow.h"

#include "engine/aboutwindow.h"
#include "engine/errors.h"
#include "engine/icons.h"
#include "engine/journal.h"
#include "engine/soundchoice.h"
#include "engine/windowsystem.h"
#include "server/viewerwindow.h"
#include "settings/settingswindow.h"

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

StripWindow::StripWindow(Shared &shared, SecondTimer::Clock clock, QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::WindowDoesNotAcceptFocus),
      Timer2(clock), engine(shared), s_(shared), clock_(std::move(clock))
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
    // Each end has a white arrow on the outside and a black one inside it. showArrows() shows one
    // colour at a time, so a click steps the scheme the same way whichever is visible.
    Image1 = picture(0, true, kWhite);
    Image3 = picture(15, true, Qt::black);
    Image4 = picture(272, false, Qt::black);
    Image2 = picture(287, false, kWhite);
    for (ClickLabel *l : {Image1, Image3})
        l->setAccessibleName(QStringLiteral("Предыдущее расписание"));
    for (ClickLabel *l : {Image2, Image4})
        l->setAccessibleName(QStringLiteral("Следующее расписание"));
    for (ClickLabel *l : {Image1, Image3})
        connect(l, &ClickLabel::clicked, this, &StripWindow::Image1Click);
    for (ClickLabel *l : {Image2, Image4})
        connect(l, &ClickLabel::clicked, this, &StripWindow::Image2Click);

    Label1 = new QLabel(this);
    Label1->setGeometry(30, 0, 242, 36);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setAttribute(Qt::WA_TranslucentBackground);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(11);
    f.setBold(true);
    Label1->setFont(f);
    setTextColour(kWhite);
    setStripText(QStringLiteral("Перейдите в настройки"));
    // The casts give the braced list a single element type, which the loop needs to deduce it. The
    // filter catches labels being shown, hidden, moved or resized.
    for (QLabel *l : {static_cast<QLabel *>(Image1), static_cast<QLabel *>(Image2), static_cast<QLabel *>(Image3),
                      static_cast<QLabel *>(Image4), Label1})
        l->installEventFilter(this);

    PopupMenu1 = new QMenu(this);
    QMenu *bells = PopupMenu1->addMenu(menuIcon(MenuIcon::Bells), QStringLiteral("Звонки"));
    N4 = bells->menuAction();
    N2 = bells->addAction(menuIcon(MenuIcon::Settings), QStringLiteral("Настройки"), this, &StripWindow::N2Click);
    N5 = bells->addAction(menuIcon(MenuIcon::Refresh), QStringLiteral("Обновить"), this, &StripWindow::N5Click);
    QMenu *handBell = bells->addMenu(QStringLiteral("Подать звонок"));
    for (const HandBell &b : kHandBells) {
        // The lambda keeps its own copy of the kind, since it runs long after this loop has ended.
        const QString kind = QString::fromLatin1(b.kind);
        handBell->addAction(QString::fromUtf8(b.caption), this, [this, kind] { emit handBellClicked(kind); });
    }
    bells->addAction(QStringLiteral("Остановить звук"), this, &StripWindow::stopSoundClicked);
    N3 = PopupMenu1->addAction(menuIcon(MenuIcon::Timetable), QStringLiteral("Расписание уроков"), this, &StripWindow::N3Click);
    N6 = PopupMenu1->addAction(menuIcon(MenuIcon::Menu), QStringLiteral("Меню"), this, &StripWindow::N6Click);
    aboutAction = PopupMenu1->addAction(QStringLiteral("О программе"), this, &StripWindow::showAbout);
    N1 = PopupMenu1->addAction(menuIcon(MenuIcon::Exit), QStringLiteral("Выход"), this, &StripWindow::N1Click);
    N3->setEnabled(false);
    N6->setEnabled(false);
    // frontState() reads popup1_stat to know that the menu is open.
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { popup1_stat = 1; });
    connect(PopupMenu1, &QMenu::aboutToHide, this, [this] { popup1_stat = 0; });

    TrayIcon1 = new QSystemTrayIcon(programIcon(), this);
    TrayIcon1->setToolTip(QStringLiteral("Кварелла"));
    TrayIcon1->setContextMenu(PopupMenu1);
    TrayIcon1->show();
    setWindowIcon(programIcon());

    connect(&Timer2, &SecondTimer::timeout, this, &StripWindow::Timer2Timer);

    // Out of sight until the placement routine puts the strip in its place.
    move(-width(), -height());
    popup1_stat = 0;
    s_.start_prog = 1;
}

void StripWindow::setStripText(const QString &text)
{
    // The engine writes the text every second; it changes once a minute.
    if (text == text_)
        return;
    // The text is kept as received and line ends are converted only in the shown copy; the
    // comparison above would otherwise fail each time for a text with \r\n.
    text_ = text;
    QString shown = text;
    Label1->setText(shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    fitText();
}

void StripWindow::fitText()
{
    const QFontMetrics fm(Label1->font());
    int textWidth = 0;
    for (const QString &line : Label1->text().split(QLatin1Char('\n')))
        textWidth = std::max(textWidth, fm.horizontalAdvance(line));
    // A few pixels spare for the label's own margins.
    const int w = std::max(kMinWidth, textWidth + 2 * kArrowsWidth + 6);
    // A widest line of 300 pixels asks for 306 plus the arrow space on both sides, unless
    // kMinWidth is larger. An unchanged width needs no new layout.
    if (w == width())
        return;
    setFixedSize(w, height());
    Label1->setGeometry(kArrowsWidth, 0, w - 2 * kArrowsWidth, height());
    // Only the right-hand arrows move, as the left-hand ones are placed from x = 0.
    Image4->move(w - kArrowsWidth, 0);
    Image2->move(w - kArrowsWidth / 2, 0);
}

void StripWindow::setTextColour(const QColor &c)
{
    QPalette pal = Label1->palette();
    pal.setColor(QPalette::WindowText, c);
    Label1->setPalette(pal);
}

QColor StripWindow::textColour() const
{
    return Label1->palette().color(QPalette::WindowText);
}

void StripWindow::showArrows()
{
    // The label's palette is where the text colour is kept, so it is read back from there: white
    // text gets white arrows, any other colour black ones.
    showArrows(textColour() == kWhite);
}

void StripWindow::showArrows(bool white)
{
    Image1->setVisible(white);
    Image2->setVisible(white);
    Image3->setVisible(!white);
    Image4->setVisible(!white);
}

void StripWindow::hideArrows()
{
    for (QLabel *l : {Image1, Image2, Image3, Image4})
        l->hide();
}

FrontState StripWindow::frontState() const
{
    FrontState st;
    st.settingsVisible = form3_ && form3_->isVisible();
    st.viewerVisible = form2_ && form2_->isVisible();
    // Either sign is enough: popup1_stat follows this window's own menu, and activePopupWidget()
    // finds any other popup the program has open.
    st.popupOpen = popup1_stat == 1 || QApplication::activePopupWidget() != nullptr;
    st.stripOption = form3_ && form3_->CheckBox2->isChecked();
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
    // isVisibleTo() tells whether an arrow would show along with the strip, so the answer is right
    // even while the strip itself is hidden.
    for (QLabel *l : {Image1, Image2, Image3, Image4})
        if (l->isVisibleTo(this))
            r += l->geometry();
    // Without a tray the text area must take the mouse too, or contextMenuEvent() would get no
    // right click there.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        r += Label1->geometry();
    return r;
}

void StripWindow::updateInputMask(bool again)
{
    // Before the native window exists there is nothing to set a region on.
    if (!testAttribute(Qt::WA_WState_Created))
        return;   // showEvent sets it
    const QRegion r = inputRegion();
    // An unchanged region is not sent again unless the caller asks for it with `again`.
    if (inputRegion_ == r && !again)
        return;
    inputRegion_ = r;
    setInputRegion(this, r);
}

void StripWindow::showEvent(QShowEvent *e)
{
    // Still unmapped here: the states go out with the map request.
    keepOffTaskbar(this);
    // Forgetting the last region makes the next call send it even when it is the same as before
    // the strip was hidden.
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
    // The labels are only watched: the event goes on to them as usual.
    return QWidget::eventFilter(watched, e);
}

void StripWindow::Timer2Timer(const QDateTime &now)
{
    const EngineOptions options{form3_ && form3_->CheckBox1->isChecked(), form3_ && form3_->CheckBox6->isChecked()};
    const TickReport r = engine.Soob(now, options);
    // A report without text leaves both the wording and the stacking of the strip as they are.
    if (r.text) {
        if (stripMayComeForward(frontState()))
            bringBack();
        setStripText(*r.text);
    }
    for (const QString &e : r.errors)
        showError(e);
    // A day without bells gets a journal entry of its own, with no file and the engine's text as
    // the outcome.
    if (r.silentDay) {
        const QString err = Journal(s_.programDir).append({now, s_.caption(), QStringLiteral("день без звонков"), {}, *r.silentDay});
        if (!err.isEmpty())
            showError(err);
    }
}

void StripWindow::stepScheme(int delta)
{
    const LoadStatus st = s_.stepScheme(delta);
    if (!st.error.isEmpty())
        showError(st.error);
}

void StripWindow::Image1Click() { stepScheme(-1); }
void StripWindow::Image2Click() { stepScheme(+1); }

void StripWindow::N1Click()
{
    close();
    // Closing the strip does not end the program, because main() turns off quitting on the last
    // closed window.
    QApplication::quit();
}

void StripWindow::showAbout()
{
    // The window is created at the first request and then reused; its rows are filled in again at
    // each opening, so they show the current state.
    if (!aboutWindow_)
        aboutWindow_ = new AboutWindow(this);
    aboutWindow_->showRows(aboutRows(currentAboutFacts(s_, form3_ ? form3_->link : nullptr, clock_().date())));
    aboutWindow_->show();
    aboutWindow_->raise();
    aboutWindow_->activateWindow();
}

void StripWindow::N2Click()
{
    if (form2_)
        form2_->hide();
    if (form3_)
        form3_->openSettings();
}

void StripWindow::N3Click()
{
    if (form2_)
        form2_->open(ViewerMode::Timetable);
}

void StripWindow::N6Click()
{
    if (form2_)
        form2_->open(ViewerMode::Menu);
}

void StripWindow::N5Click()
{
    if (form3_)
        form3_->ServLockal();
}

void StripWindow::contextMenuEvent(QContextMenuEvent *e)
{
    // Without a system tray the strip itself offers the tray menu, so the settings stay reachable.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        PopupMenu1->popup(e->globalPos());
}

void StripWindow::setTrayNote(const QString &key, const QString &text)
{
    // Each key owns one note: a new text replaces the old one, and an empty text takes the note
    // away. The tooltip is then rebuilt from the program's name and the notes that remain.
    if (text.isEmpty())
        trayNotes_.remove(key);
    else
        trayNotes_.insert(key, text);
    QStringList lines{QStringLiteral("Кварелла")};
    lines += trayNotes_.values();
    TrayIcon1->setToolTip(lines.join(QLatin1Char('\n')));
}

bool StripWindow::trayMessage(const QString &title, const QString &text, int msecs)
{
    // False tells the caller that no message was shown, so it can choose another way; true means
    // only that the tray was asked to show it.
    if (!QSystemTrayIcon::isSystemTrayAvailable() || !QSystemTrayIcon::supportsMessages())
        return false;
    TrayIcon1->showMessage(title, text, QSystemTrayIcon::Warning, msecs);
    return true;
}

} // namespace zv
