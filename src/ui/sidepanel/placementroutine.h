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
    explicit PlacementRoutine(StripWindow *strip, QObject *parent = nullptr);
    void placeWindows();
    QTimer placementTimer;
    // The panel whose window runs the routine; put back at rest every second.
    void setSidePanel(SidePanel *sidePanel) { sidePanel_ = sidePanel; }

private:
    StripWindow *strip_;
    SidePanel *sidePanel_ = nullptr;
};

} // namespace zv
