#pragma once
// The settings window's editor of the days without bells (kanikuly.ini of the source in use):
// add a period, remove one; the file is written at once. Read-only in the server source.
#include "day/schoolday.h"

#include <QGroupBox>

class QDateEdit;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace zv {

class DaysOffEditor : public QGroupBox {
    Q_OBJECT
public:
    DaysOffEditor(SchoolDay &day, QWidget *parent = nullptr);
    // Shows the periods the school day read from kanikuly.ini of the source in use; they can be
    // edited only in the local source.
    void showLoaded();

private:
    QListWidget *periodList;
    QDateEdit *fromEdit;
    QDateEdit *toEdit;
    QLineEdit *textEdit;
    QPushButton *addButton;
    QPushButton *removeButton;

    void onAddClicked();
    void onRemoveClicked();
    bool save(const QList<DayOffPeriod> &periods);
    void showPeriods();

    SchoolDay &day_;
};

} // namespace zv
