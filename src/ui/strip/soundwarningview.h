#pragma once
// Shows that the bells cannot be heard for want of a sound output, without blocking anything: in
// the tray icon's tooltip and as the first line of the tray menu, as the clock's warning does.
#include <QObject>

class QAction;

namespace zv {

class StripWindow;

class SoundWarningView : public QObject {
    Q_OBJECT
public:
    explicit SoundWarningView(StripWindow &strip);
    // The menu line that carries the warning; hidden while there is an output.
    QAction *menuLine() const { return line_; }
    // `output` is the one the bells sound through; empty: there is none.
    void showOutput(const QString &output);

private:
    StripWindow &strip_;
    QAction *line_;
    QAction *separator_;
};

} // namespace zv
