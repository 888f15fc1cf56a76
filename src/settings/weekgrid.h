#pragma once
// The week editor: one scheme's bells for one weekday at a time, a 10 x 6 grid of drop-down
// lists in which only the first start, the durations and the breaks are chosen.
#include "engine/shared.h"
#include "settings/editorgrid.h"

#include <QGroupBox>
#include <array>

class QComboBox;
class QLabel;
class QMenu;
class QAction;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace zv {

class WeekGrid : public QGroupBox {
    Q_OBJECT
public:
    explicit WeekGrid(Shared &shared, QWidget *parent = nullptr);

    // What the grid shows, and showing texts (each box selects its equal entry, or keeps).
    GridTexts texts() const;
    void setTexts(const GridTexts &g);
    // The weekday the grid shows, held by the hidden Label1.
    int shownDay() const;
    // Shows weekday `den` with its selector checked (the tray's "Настройки", a scheme choice).
    void showDay(int den);

    void sCombChange();
    void LoadDen(int den);
    void DenClick(int den);
    void MenuItem1Click(int num);
    void SpeedButton1Click();
    void SpeedButton2Click();
    void Pereschet_num_ur();
    // Every box back to its blank first entry.
    void resetCombs();
    // Local source: the free columns and the copy-day and save buttons can be used; server: none.
    void setEditable(bool local);

    // comb[i][j], labnom[i], denradbut[d], denradlab[d] are 1-based as the rows and weekdays.
    std::array<std::array<QComboBox *, kFieldsPerDay + 1>, kRows + 1> comb{};
    std::array<QLabel *, kRows + 1> labnom{};
    std::array<QRadioButton *, kDays + 1> denradbut{};
    std::array<QLabel *, kDays + 1> denradlab{};
    QLabel *Label1;      // hidden: the weekday shown
    QLabel *sLabelFX1;   // "сегодня " and the weekday's name; the settings window places it
    QLabel *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9;
    QToolButton *SpeedButton1;   // copy a day
    QToolButton *SpeedButton2;   // the day's table to the clipboard
    QPushButton *sSpeedButton2;  // "Сохранить": the settings window saves the scheme
    QMenu *PopupMenu4;
    QAction *copyTitle;   // the menu's first line: which day the chosen one is copied onto
    std::array<QAction *, kDays + 1> MenuItem{};

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Shared &s_;
};

} // namespace zv
