#pragma once
// The once-a-second placement of the program's windows.
#include <QObject>
#include <QTimer>

namespace zv {

class StripWindow;

class PlacementRoutine : public QObject {
    Q_OBJECT
public:
    explicit PlacementRoutine(StripWindow *form1, QObject *parent = nullptr);
    void Timer3Timer();
    QTimer Timer3;

private:
    StripWindow *form1_;
};

} // namespace zv
