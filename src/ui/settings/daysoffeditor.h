#pragma once
// The settings window's editor of the days without bells (kanikuly.ini of the source in use):
// add a period, remove one; the file is written at once. Read-only in the server source.
#include "core/shared.h"

#include <QGroupBox>

class QDateEdit;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace zv {

class DaysOffEditor : public QGroupBox {
    Q_OBJECT
public:
    DaysOffEditor(Shared &shared, QWidget *parent = nullptr);
    // Reads kanikuly.ini of the source in use into the engine's list; a problem with the file is
    // told once, not again at each reload of the same file.
    void load();

    QListWidget *periodList;
    QDateEdit *fromEdit;
    QDateEdit *toEdit;
    QLineEdit *textEdit;
    QPushButton *addButton;
    QPushButton *removeButton;

private:
    void onAddClicked();
    void onRemoveClicked();
    bool save(const QList<DayOffPeriod> &periods);
    void showPeriods();

    Shared &s_;
    QString toldNote_;   // the last problem told about the file
};

} // namespace zv
