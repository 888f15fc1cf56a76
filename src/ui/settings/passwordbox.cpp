/*
 * Shows whether a password is set and changes it through the PasswordGuard. The box remembers
 * nothing itself: after each click showState() asks guard_.isSet() again, so the label and the
 * buttons are right even when the change was cancelled or failed. A failed removal goes out as
 * failed(), for the owner to report.
 */
#include "ui/settings/passwordbox.h"

#include "day/passwordguard.h"
#include "ui/common/passwordprompt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace zv {

PasswordBox::PasswordBox(PasswordGuard &guard, QWidget *parent)
    : QGroupBox(QStringLiteral("Пароль"), parent), guard_(guard)
{
    setAccessibleName(title());
    setToolTip(QStringLiteral("Пароль спрашивается при выходе, при открытии настроек и перед тем, как изменить "
                              "сегодняшние звонки. Чтобы снять забытый пароль, удалите файл password.ini в папке программы."));
    stateLabel = new QLabel(this);
    stateLabel->setObjectName(QStringLiteral("passwordState"));   // its accessible name is its text
    // Wide enough for either state, so the window does not shift when it changes.
    stateLabel->setMinimumWidth(stateLabel->fontMetrics().horizontalAdvance(QStringLiteral("Не задан")) + 4);
    setButton = new QPushButton(QStringLiteral("Задать"), this);
    setButton->setAccessibleName(QStringLiteral("Задать пароль"));
    removeButton = new QPushButton(QStringLiteral("Снять"), this);
    removeButton->setAccessibleName(QStringLiteral("Снять пароль"));
    auto *row = new QHBoxLayout(this);
    row->addWidget(stateLabel, 1);
    row->addWidget(setButton);
    row->addWidget(removeButton);
    connect(setButton, &QPushButton::clicked, this, &PasswordBox::onSetClicked);
    connect(removeButton, &QPushButton::clicked, this, &PasswordBox::onRemoveClicked);
    showState();
}

void PasswordBox::showState()
{
    const bool set = guard_.isSet();
    stateLabel->setText(set ? QStringLiteral("Задан") : QStringLiteral("Не задан"));
    // Without a password there is nothing to remove; setting stays possible in both states.
    removeButton->setEnabled(set);
}

void PasswordBox::onSetClicked()
{
    // window() is the top-level window around this box.
    choosePassword(window(), guard_);
    showState();
}

void PasswordBox::onRemoveClicked()
{
    // Removing is setting an empty password; an empty error text means it worked.
    if (const QString err = guard_.setPassword({}); !err.isEmpty())
        emit failed(err);
    showState();
}

} // namespace zv
