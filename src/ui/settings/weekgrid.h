#pragma once
// The week editor: a view of the school day's week grid model, one weekday at a time as a 10 x 6
// grid of drop-down lists in which only the first start, the durations and the breaks are chosen.
#include "core/editorgrid.h"
#include "day/schoolday.h"

#include <QGroupBox>
#include <QLabel>
#include <array>

class QMenu;
class QAction;
class QPushButton;
class QRadioButton;
class QTableView;
class QToolButton;

namespace zv {

class WeekGrid : public QGroupBox {
    Q_OBJECT
public:
    explicit WeekGrid(SchoolDay &day, QWidget *parent = nullptr);

    // What the boxes show.
    GridTexts texts() const;
    // The weekday the grid shows, 1 = Monday.
    int shownDay() const { return model_.shownDay(); }
    // Shows weekday `weekday` with its selector checked (the tray's "Настройки", a scheme choice).
    void showDay(int weekday);

    void onCopyDayClicked();
    void onClipboardClicked();
    // Local source: the copy-day and save buttons can be used; server: none (the model's cells
    // follow the school day's source).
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
    void showRowNumbers();

    SchoolDay &day_;
    WeekGridModel &model_;
    QTableView *boxesView;
    // rowLabels[i], dayButtons[d] are 1-based as the rows and weekdays.
    std::array<QLabel *, kRows + 1> rowLabels{};
    std::array<QRadioButton *, kDays + 1> dayButtons{};
    QLabel *todayLabel;
    QToolButton *copyDayButton;     // copy a day
    QToolButton *clipboardButton;   // the day's table to the clipboard
    QPushButton *saveSchemeButton;
    QMenu *copyDayMenu;
    QAction *copyTitle;   // the menu's first line: which day the chosen one is copied onto
    std::array<QAction *, kDays + 1> copyDayActions{};
};

} // namespace zv
