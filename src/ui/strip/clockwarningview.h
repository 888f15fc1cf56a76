#pragma once
// Shows the clock's trouble without blocking anything: in the tray icon's tooltip, as a
// notification when it begins, and as the first line of the tray menu, which the strip also
// opens on a right click where there is no tray.
#include <QObject>

class QAction;

namespace zv {

class ClockWatch;
class StripWindow;

class ClockWarningView : public QObject {
    Q_OBJECT
public:
    ClockWarningView(StripWindow &strip, ClockWatch &watch);
    // The menu line that carries the warning; hidden while there is none.
    QAction *menuLine() const { return line_; }

private:
    void show(const QString &warning);
    void notify(const QString &line);
    StripWindow &strip_;
    QAction *line_;
    QAction *separator_;
};

} // namespace zv
