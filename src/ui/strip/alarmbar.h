#pragma once
// The red bar over the strip while a signal given by hand runs: its name and the time since it
// started. The strip comes to the front with it.
#include <QLabel>

namespace zv {

class SchoolDay;

class AlarmBar : public QLabel {
    Q_OBJECT
public:
    static constexpr QColor kRed{200, 0, 0};
    // Covers `strip`, whose size it follows.
    AlarmBar(SchoolDay &day, QWidget *strip);

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void showLine(const QString &line);
};

} // namespace zv
