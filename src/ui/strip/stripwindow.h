#pragma once
// The strip window: two centred lines over the taskbar, scheme arrows, the tray icon and menu.
#include "day/schoolday.h"

#include <QLabel>
#include <QMap>
#include <QRegion>
#include <QWidget>

#include <optional>

class QMenu;
class QAction;
class QSystemTrayIcon;

namespace zv {

// A picture that reports clicks.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();
protected:
    void mousePressEvent(QMouseEvent *e) override;
};

class StripWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr QColor kWhite{255, 255, 255};
    static constexpr QColor kNearBlack{2, 2, 2};   // black itself is the see-through colour
    static constexpr int kMinWidth = 302;
    static constexpr int kArrowsWidth = 30;          // two arrows on each side

    // Renders the strip text of `day` and sends it the arrows' clicks.
    explicit StripWindow(SchoolDay &day, QWidget *parent = nullptr);

    // The strip text as shown, two lines separated by CR LF: the school day's.
    QString stripText() const { return text_; }
    QColor textColour() const;
    // The tray tooltip is "Кварелла" and a line for each note in force; several parts of the
    // program keep a note there (the clock, a stored copy of the server's schedule), so each sets
    // or clears only its own, by key.
    void setTrayNote(const QString &key, const QString &text);
    // Lines at the top of the tray menu, above its items (the clock's warning).
    void putAtTopOfMenu(const QList<QAction *> &lines);
    // A balloon from the tray icon; false where there is no tray that shows one.
    bool trayMessage(const QString &title, const QString &text, int msecs = 10000);

    // Whether the tray menu (or another menu of ours) is open: the strip must not cover it.
    bool menuOpen() const;
    void bringBack();
    // Where the strip takes clicks: its visible arrows, and its text while no tray offers the menu.
    // Elsewhere clicks reach the taskbar below.
    QRegion inputRegion() const;
    // Gives the region to the window system when it changed, or in any case with again.
    void updateInputMask(bool again = false);

    void onPreviousSchemeClicked();
    void onNextSchemeClicked();
    void onExitClicked();

signals:
    // The tray menu's items that open another window or act on the source.
    void settingsRequested();
    void refreshRequested();
    void timetableRequested();
    void menuPageRequested();
    // "О программе": the program, its folder and files, the journal, the source of the schemes.
    void aboutRequested();
    // "Звонки" → "Подать звонок" → a bell, and "Остановить звук".
    void handBellClicked(zv::Bell bell);
    void stopSoundClicked();
    // "Звонки" → "Объявление…".
    void announcementRequested();

protected:
    void contextMenuEvent(QContextMenuEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void setStripText(const QString &text);
    void setTextColour(const QColor &c);
    void showArrows(SchoolDay::Arrows arrows);
    // Widens the strip to its longer line, the arrows at its edges, so no text is cut.
    void fitText();
    QLabel *textLabel;
    ClickLabel *whitePreviousArrow, *whiteNextArrow, *blackPreviousArrow, *blackNextArrow;
    QSystemTrayIcon *trayIcon;
    QMenu *trayMenu;
    QAction *timetableAction, *menuPageAction;   // on with the server source only
    bool trayMenuOpen_ = false;
    SchoolDay &day_;
    QString text_;
    QMap<QString, QString> trayNotes_;
    std::optional<QRegion> inputRegion_;   // as last given to the window system
};

} // namespace zv
