#pragma once
// The once-a-second placement of the program's windows.
#include <QObject>
#include <QTimer>

namespace zv {

class StripWindow;
class SidePanel;

class PlacementRoutine : public QObject {
    Q_OBJECT
public:
    explicit PlacementRoutine(StripWindow *form1, QObject *parent = nullptr);
    void Timer3Timer();
    QTimer Timer3;
    // The panel whose window runs the routine; put back at rest every second.
    void setSidePanel(SidePanel *form4) { form4_ = form4; }

private:
    StripWindow *form1_;
    SidePanel *form4_ = nullptr;
};

} // namespace zv
