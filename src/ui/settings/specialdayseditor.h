#pragma once
// The settings window's page of the special days (osobye.ini of the source in use): a month
// calendar marking what each day rings, the entries with a form to add, change and delete them
// (the file is written at once; read-only in the server source), and the next 14 days as the
// school day will ring them.
#include "core/daypreview.h"
#include "day/schoolday.h"

#include <QWidget>

class QCalendarWidget;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace zv {

class SpecialDaysEditor : public QWidget {
    Q_OBJECT
public:
    SpecialDaysEditor(SchoolDay &day, QWidget *parent = nullptr);
    static constexpr int kPreviewDays = 14;
    // The colours of the calendar's marks, shown in its legend too.
    static QColor markColour(DayMark mark);

    // Shows the entries, the calendar and the days ahead as the school day has them now.
    void showLoaded();

protected:
    void showEvent(QShowEvent *e) override;

private:
    QCalendarWidget *calendar;
    QListWidget *entryList;
    QLabel *serverFileLine;   // says the server's file is shown, not edited
    QDateEdit *fromEdit;
    QDateEdit *toEdit;
    QComboBox *actionPicker;
    QComboBox *schemePicker;
    QComboBox *weekdayPicker;
    QLineEdit *textEdit;
    QPushButton *addButton;
    QPushButton *changeButton;
    QPushButton *removeButton;
    QTreeWidget *previewList;

    // The school day signals each file read and the day planned after it: shown once they settle.
    void showLoadedSoon();
    void markCalendar();
    void showPreview();
    void showEntries();
    void onEntryChosen(int row);
    void onActionChosen();
    void onAddClicked();
    void onChangeClicked();
    void onRemoveClicked();
    // The entry the form describes.
    SpecialDay formEntry() const;
    // Asks before a change that touches today's bells; `verb` ends the question ("Добавить?").
    bool confirmToday(const QList<SpecialDay> &touched, const QString &verb);
    bool save(const QList<SpecialDay> &entries);

    SchoolDay &day_;
    bool showQueued_ = false;
};

} // namespace zv
