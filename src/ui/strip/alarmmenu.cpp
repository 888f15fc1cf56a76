#include "ui/strip/alarmmenu.h"

#include "day/schoolday.h"
#include "ui/common/passwordprompt.h"

#include <QMessageBox>
#include <QPushButton>

namespace zv {

AlarmMenu::AlarmMenu(SchoolDay &day, QWidget *parent) : QMenu(QStringLiteral("Тревога"), parent), day_(day)
{
    setObjectName(QStringLiteral("alarmMenu"));
    for (const AlarmKindInfo &info : kAlarmKinds) {
        QAction *a = addAction(QString::fromUtf8(info.caption), this, [this, kind = info.kind] { onSignalChosen(kind); });
        signalActions_.append({info.kind, a});
    }
    addSeparator();
    allClearAction_ = addAction(QStringLiteral("Отбой"), this, &AlarmMenu::onAllClearChosen);
    connect(&day_.alarm(), &AlarmSignal::runningChanged, this, &AlarmMenu::showState);
    // Another signal may take the place of the one running.
    connect(&day_.alarm(), &AlarmSignal::stripLineChanged, this, &AlarmMenu::showState);
    showState();
}

void AlarmMenu::showState()
{
    const std::optional<AlarmKind> running = day_.alarm().kind();
    for (const auto &[kind, action] : std::as_const(signalActions_))
        action->setEnabled(running != kind);
    allClearAction_->setEnabled(running.has_value());
}

bool AlarmMenu::confirmed(AlarmKind kind)
{
    // The user's own act, asked once; "Нет" is the default, so a stray Enter starts nothing.
    QMessageBox question(QMessageBox::Question, QStringLiteral("Кварелла"),
                         QStringLiteral("Подать сигнал «%1»?").arg(alarmCaption(kind)), QMessageBox::Yes | QMessageBox::No);
    question.setObjectName(QStringLiteral("signalQuestion"));
    question.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    question.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
    question.setDefaultButton(QMessageBox::No);
    question.setEscapeButton(QMessageBox::No);
    question.setWindowFlag(Qt::WindowStaysOnTopHint);
    return question.exec() == QMessageBox::Yes;
}

void AlarmMenu::onSignalChosen(AlarmKind kind)
{
    if (confirmed(kind))
        day_.alarm().start(kind);
}

void AlarmMenu::onAllClearChosen()
{
    // Whoever may silence the bells may end a signal; anybody may give one.
    if (day_.alarm().running() && passwordAllows(this, day_.passwordGuard()))
        day_.alarm().allClear();
}

} // namespace zv
