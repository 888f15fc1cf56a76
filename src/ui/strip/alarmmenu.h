#pragma once
// The tray's "Звонки" → "Тревога": the three signals, each asked once before it starts, and
// "Отбой", behind the password when one is set, while a signal runs.
#include "core/alarm.h"

#include <QMenu>

namespace zv {

class SchoolDay;

class AlarmMenu : public QMenu {
    Q_OBJECT
public:
    explicit AlarmMenu(SchoolDay &day, QWidget *parent = nullptr);

    // The question before a signal; true when it is to start.
    bool confirmed(AlarmKind kind);
    void onSignalChosen(AlarmKind kind);
    void onAllClearChosen();

private:
    void showState();

    SchoolDay &day_;
    QList<std::pair<AlarmKind, QAction *>> signalActions_;
    QAction *allClearAction_;
};

} // namespace zv
