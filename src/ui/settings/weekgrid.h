#pragma once
// The week editor: one scheme's bells for one weekday at a time, a 10 x 6 grid of drop-down
// lists in which only the first start, the durations and the breaks are chosen.
#include "day/schoolday.h"
#include "core/editorgrid.h"

#include <QGroupBox>
#include <QLabel>
#include <array>

class QComboBox;
class QMenu;
class QAction;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace zv {

class WeekGrid : public QGroupBox {
    Q_OBJECT
public:
    explicit WeekGrid(SchoolDay &day, QWidget *parent = nullptr);

    // What the grid shows, and showing texts (a text that is none of a box's entries is added to them).
    GridTexts texts() const;
    void setTexts(const GridTexts &g);
    // The weekday the grid shows, 1 = Monday.
    int shownDay() const { return shownDay_; }
    // Shows weekday `weekday` with its selector checked (the tray's "Настройки", a scheme choice).
    void showDay(int weekday);

    void recomputeTimes();
    void loadDay(int weekday);
    void onDayClicked(int weekday);
    void copyDayFrom(int num);
    void onCopyDayClicked();
    void onClipboardClicked();
    void renumberRows();
    // Every box back to its blank first entry, without extra entries.
    void resetBoxes();
    // Local source: the free columns and the copy-day and save buttons can be used; server: none.
    void setEditable(bool local);

    // The accessible name of a box (row and field 1-based); a weekday's selector is named by
    // weekdayPlain.
    static QString boxName(int row, int field);
    // "сегодня " and the weekday's name; the settings window places it under the list.
    QWidget *todayLine() const { return todayLabel; }

signals:
    // "Сохранить": the settings window saves the scheme.
    void saveClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // boxes[i][j], rowLabels[i], dayButtons[d] are 1-based as the rows and weekdays.
    std::array<std::array<QComboBox *, kFieldsPerDay + 1>, kRows + 1> boxes{};
    std::array<QLabel *, kRows + 1> rowLabels{};
    std::array<QRadioButton *, kDays + 1> dayButtons{};
    QLabel *todayLabel;
    QToolButton *copyDayButton;     // copy a day
    QToolButton *clipboardButton;   // the day's table to the clipboard
    QPushButton *saveSchemeButton;
    QMenu *copyDayMenu;
    QAction *copyTitle;   // the menu's first line: which day the chosen one is copied onto
    std::array<QAction *, kDays + 1> copyDayActions{};
    int shownDay_ = 1;
    SchoolDay &day_;
};

} // namespace zv
