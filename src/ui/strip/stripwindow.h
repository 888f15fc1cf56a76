#pragma once
// The strip window: two centred lines over the taskbar, scheme arrows, the tray icon and menu.
#include "core/placement.h"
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

class AboutWindow;
class SettingsWindow;
class ViewerWindow;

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
    static QString caption() { return QStringLiteral("Информер \" Кварелла\" v. 1.0.5"); }
    static constexpr QColor kWhite{255, 255, 255};
    static constexpr QColor kNearBlack{2, 2, 2};   // black itself is the see-through colour
    static constexpr int kMinWidth = 302;
    static constexpr int kArrowsWidth = 30;          // two arrows on each side

    // Renders the strip text of `day` and sends it the arrows' clicks.
    StripWindow(SchoolDay &day, SecondTimer::Clock clock, QWidget *parent = nullptr);
    void setSettingsWindow(SettingsWindow *settingsWindow) { settingsWindow_ = settingsWindow; }
    void setViewer(ViewerWindow *viewer) { viewer_ = viewer; }
    ViewerWindow *viewer() const { return viewer_; }

    // The strip text as shown, two lines separated by CR LF: the school day's.
    QString stripText() const { return text_; }
    void setTextColour(const QColor &c);
    QColor textColour() const;
    // Shows the arrow pair that goes with the text colour, or hides all four.
    void showArrows();
    // Shows the pair for white or for near-black text: the colour chosen in the settings, which a
    // list reload follows even before the settings are saved.
    void showArrows(bool whiteText);
    void hideArrows();
    // The tray tooltip is "Кварелла" and a line for each note in force; several parts of the
    // program keep a note there (the clock, a stored copy of the server's schedule), so each sets
    // or clears only its own, by key.
    void setTrayNote(const QString &key, const QString &text);
    // A balloon from the tray icon; false where there is no tray that shows one.
    bool trayMessage(const QString &title, const QString &text, int msecs = 10000);

    // Whether the strip may come to the front now (no window or menu of ours in the way).
    FrontState frontState() const;
    void bringBack();
    // Where the strip takes clicks: its visible arrows, and its text while no tray offers the menu.
    // Elsewhere clicks reach the taskbar below.
    QRegion inputRegion() const;
    // Gives the region to the window system when it changed, or in any case with again.
    void updateInputMask(bool again = false);

    void onPreviousSchemeClicked();
    void onNextSchemeClicked();
    void onExitClicked();
    void onSettingsClicked();
    void onRefreshClicked();
    void onTimetableClicked();
    void onMenuPageClicked();
    // "О программе": the program, its folder and files, the journal, the source of the schemes.
    void showAbout();
    AboutWindow *aboutWindow() const { return aboutWindow_; }

    QLabel *textLabel;
    ClickLabel *whitePreviousArrow, *whiteNextArrow, *blackPreviousArrow, *blackNextArrow;
    QSystemTrayIcon *trayIcon;
    QMenu *trayMenu;
    QAction *bellsMenuAction, *settingsAction, *refreshAction, *timetableAction, *menuPageAction, *exitAction;
    QAction *aboutAction;
    int trayMenuOpen = 0;

signals:
    // "Звонки" → "Подать звонок" → a kind ("begin", "peremena", "end"), and "Остановить звук".
    void handBellClicked(const QString &kind);
    void stopSoundClicked();

protected:
    void contextMenuEvent(QContextMenuEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void setStripText(const QString &text);
    // Widens the strip to its longer line, the arrows at its edges, so no text is cut.
    void fitText();
    SchoolDay &day_;
    SettingsWindow *settingsWindow_ = nullptr;
    ViewerWindow *viewer_ = nullptr;
    AboutWindow *aboutWindow_ = nullptr;
    QString text_;
    QMap<QString, QString> trayNotes_;
    std::optional<QRegion> inputRegion_;   // as last given to the window system
    SecondTimer::Clock clock_;
};

} // namespace zv
