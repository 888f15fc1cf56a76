#pragma once
// The once-a-second placement of the program's windows: the strip on the bottom edge and back in
// front when nothing of ours is in the way, an open viewer in front, the side panel at rest.
#include "core/placement.h"

#include <QObject>
#include <QTimer>
#include <functional>

namespace zv {

class SchoolDay;
class SidePanel;
class StripWindow;
class ViewerWindow;

class PlacementRoutine : public QObject {
    Q_OBJECT
public:
    // `settingsVisible` tells whether the settings window is on screen (it is built when first opened).
    PlacementRoutine(const SchoolDay &day, StripWindow &strip, std::function<bool()> settingsVisible, ViewerWindow &viewer,
                     SidePanel &sidePanel, QObject *parent = nullptr);
    // Runs once a second from now on.
    void start() { placementTimer_.start(); }
    bool running() const { return placementTimer_.isActive(); }
    void placeWindows();
    // What may be in the strip's way now.
    FrontState frontState() const;

private:
    const SchoolDay &day_;
    StripWindow &strip_;
    std::function<bool()> settingsVisible_;
    ViewerWindow &viewer_;
    SidePanel &sidePanel_;
    QTimer placementTimer_;
};

} // namespace zv
