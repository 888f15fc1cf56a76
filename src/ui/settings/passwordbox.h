#pragma once
// The settings window's password group: whether a password guards quitting, the settings and
// what changes today's bells, and the buttons that set or remove it.
#include <QGroupBox>

class QLabel;
class QPushButton;

namespace zv {

class PasswordGuard;

class PasswordBox : public QGroupBox {
    Q_OBJECT
public:
    PasswordBox(PasswordGuard &guard, QWidget *parent = nullptr);
    // Shows whether a password is set now (password.ini may have been deleted meanwhile).
    void showState();

signals:
    // The password could not be removed: why.
    void failed(const QString &why);

private:
    void onSetClicked();
    void onRemoveClicked();

    PasswordGuard &guard_;
    QLabel *stateLabel;
    QPushButton *setButton;
    QPushButton *removeButton;
};

} // namespace zv
