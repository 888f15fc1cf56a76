/*
 * Runs two modal password dialogs on one shared frame of fields, a message line, buttons and an
 * idle timer. OK does not close a dialog by itself: its handler hands the text to the guard on a
 * worker thread and accepts only on success, otherwise it shows a message and stays open. The
 * handlers capture local variables by reference, which holds because run() does not return until
 * the dialog has closed.
 */
#include "ui/common/passwordprompt.h"

#include "day/passwordguard.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace zv {

namespace {
// A dialog nobody answers goes away: the bell computer is often left alone.
constexpr int kIdleCloseMs = 60000;

// Runs `work` on a thread of its own while the window thread goes on (timers, bells).
void runOffWindowThread(const std::function<void()> &work)
{
    // The finished signal comes from the other thread and is therefore queued, so it ends the loop
    // even if the work is done before exec() starts. User input is held back meanwhile, while
    // timers keep firing.
    QEventLoop loop;
    QThread *thread = QThread::create(work);
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The finished signal is emitted slightly before the thread really ends, and deleting a
    // QThread that still runs aborts the program. After this wait the caller can also read what
    // the work wrote into its variables.
    thread->wait();
    delete thread;
}

// Both dialogs make their fields here, so the same length limit applies when a password is chosen
// and when it is asked for.
QLineEdit *passwordEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setEchoMode(QLineEdit::Password);
    edit->setAccessibleName(name);
    edit->setMaxLength(200);
    return edit;
}

struct Dialog {
    QDialog dialog;
    QLabel *message;
    QDialogButtonBox *buttons;
    QFormLayout *fields;
    QTimer idle;

    Dialog(QWidget *parent, const QString &name) : dialog(parent)
    {
        dialog.setObjectName(name);
        dialog.setWindowTitle(QStringLiteral("Кварелла"));
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
        dialog.setMinimumWidth(340);
        auto *l = new QVBoxLayout(&dialog);
        fields = new QFormLayout;
        l->addLayout(fields);
        message = new QLabel(&dialog);
        message->setObjectName(QStringLiteral("passwordMessage"));   // its accessible name is its text
        message->setWordWrap(true);
        message->setStyleSheet(QStringLiteral("color: #b00000"));
        message->hide();
        l->addWidget(message);
        buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        for (QAbstractButton *b : buttons->buttons())
            b->setAccessibleName(b->text().remove(QLatin1Char('&')));
        l->addWidget(buttons);
        // Only Cancel is wired here. Each dialog connects OK to its own handler, since the input
        // must be checked before the dialog may close.
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        idle.setSingleShot(true);
        idle.setInterval(kIdleCloseMs);
        QObject::connect(&idle, &QTimer::timeout, &dialog, &QDialog::reject);
    }
    void watch(QLineEdit *edit)
    {
        // The signal fires for the user's edits only, not for clear() or setText(), so each edit
        // starts the idle minute again but the program's own changes do not.
        QObject::connect(edit, &QLineEdit::textEdited, &idle, qOverload<>(&QTimer::start));
        // The first field watched takes the focus, so the order of the watch() calls matters.
        if (!dialog.focusWidget())
            edit->setFocus();   // typing starts in the first field, not on a button
    }
    void tell(const QString &text)
    {
        message->setText(text);
        message->setVisible(!text.isEmpty());
        dialog.adjustSize();   // room for the message's lines
    }
    // An idle timeout rejects the dialog just as Cancel does, so both give false.
    bool run()
    {
        idle.start();
        return dialog.exec() == QDialog::Accepted;
    }
};
} // namespace

bool passwordAllows(QWidget *parent, PasswordGuard &guard)
{
    if (!guard.needsPassword())
        return true;
    Dialog d(parent, QStringLiteral("passwordPrompt"));
    QLineEdit *edit = passwordEdit(QStringLiteral("Пароль"), &d.dialog);
    d.fields->addRow(QStringLiteral("Пароль"), edit);
    d.watch(edit);
    QPushButton *ok = d.buttons->button(QDialogButtonBox::Ok);

    // After three wrong tries the button rests until the wait is over.
    QTimer waiting;
    waiting.setInterval(1000);
    // Shows the seconds left and keeps OK disabled; at zero it enables OK, clears the message and
    // stops the ticking.
    const auto showWait = [&] {
        const int left = guard.waitSeconds();
        ok->setEnabled(left == 0);
        if (left > 0)
            d.tell(QStringLiteral("Неверный пароль. Следующая попытка через %1 с.").arg(left));
        else {
            d.tell({});
            waiting.stop();
        }
    };
    QObject::connect(&waiting, &QTimer::timeout, &d.dialog, showWait);
    // The guard holds the wait, not the dialog, so closing and reopening the prompt does not
    // shorten it: the new dialog starts with OK disabled.
    if (guard.waitSeconds() > 0) {
        showWait();
        waiting.start();
    }

    QObject::connect(d.buttons, &QDialogButtonBox::accepted, &d.dialog, [&] {
        // The text is copied here because widgets may be touched only from the window thread.
        const QString typed = edit->text();
        PasswordGuard::Result r;
        // Timers still fire during the check, so a running idle timer could reject the dialog
        // before the verdict is in.
        d.idle.stop();
        ok->setEnabled(false);
        runOffWindowThread([&] { r = guard.check(typed); });
        ok->setEnabled(true);
        d.idle.start();
        switch (r.verdict) {
        case PasswordGuard::Verdict::Open:
        case PasswordGuard::Verdict::Accepted:
            d.dialog.accept();
            return;
        case PasswordGuard::Verdict::Wrong:
        case PasswordGuard::Verdict::Waiting:
            edit->clear();
            d.tell(QStringLiteral("Неверный пароль."));
            // When a wait has begun, the countdown replaces the plain message just set.
            if (guard.waitSeconds() > 0) {
                showWait();
                waiting.start();
            }
            return;
        case PasswordGuard::Verdict::Unreadable:
            d.tell(QStringLiteral("Файл пароля password.ini в папке программы не читается. "
                                  "Удалите его, чтобы снять пароль, и задайте пароль заново."));
            return;
        }
    });
    return d.run();
}

bool choosePassword(QWidget *parent, PasswordGuard &guard)
{
    Dialog d(parent, QStringLiteral("newPassword"));
    QLineEdit *first = passwordEdit(QStringLiteral("Новый пароль"), &d.dialog);
    QLineEdit *second = passwordEdit(QStringLiteral("Повторите пароль"), &d.dialog);
    d.fields->addRow(QStringLiteral("Новый пароль"), first);
    d.fields->addRow(QStringLiteral("Повторите пароль"), second);
    d.watch(first);
    d.watch(second);
    QObject::connect(d.buttons, &QDialogButtonBox::accepted, &d.dialog, [&] {
        // This test comes first because two empty fields would pass the comparison below.
        if (first->text().isEmpty()) {
            d.tell(QStringLiteral("Введите пароль."));
            return;
        }
        if (first->text() != second->text()) {
            second->clear();
            d.tell(QStringLiteral("Пароли не совпадают."));
            return;
        }
        QString err;
        d.idle.stop();
        const QString chosen = first->text();
        // An empty string means the password was stored; otherwise it is the error text to show,
        // and the dialog stays open for another try.
        runOffWindowThread([&] { err = guard.setPassword(chosen); });
        d.idle.start();
        if (!err.isEmpty()) {
            d.tell(err);
            return;
        }
        d.dialog.accept();
    });
    return d.run();
}

} // namespace zv
