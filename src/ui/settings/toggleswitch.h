#pragma once
// A two-position switch: on (thumb right) and off (thumb left), no captions of its own.
#include <QAbstractButton>

namespace zv {

class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {44, 22}; }

protected:
    void paintEvent(QPaintEvent *) override;
};

} // namespace zv
