#pragma once
// Answers the program's modal questions and dialogs while it lives, as a user at the screen
// would, and notes what each asked. A modal that comes when no answer is left is refused (No,
// or the dialog rejected), so a test never hangs on one.
#include "common/widgets.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QTimer>

#include <deque>
#include <functional>

namespace zvtest {

struct ModalAnswerer {
    struct Asked {
        QString what;              // a question's text, or a dialog's object name
        QStringList buttons;       // the buttons, as they read
        QString defaultButton;
        QString message;           // a dialog's message line when answered
    };
    // Answers the modal; false while it is not ready for the answer (asked again shortly).
    using Answer = std::function<bool(QWidget *)>;

    QList<Asked> asked;
    std::deque<Answer> answers;
    QTimer timer;

    explicit ModalAnswerer(std::initializer_list<Answer> given = {}) : answers(given)
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] { poll(); });
        timer.start();
    }
    ~ModalAnswerer() { timer.stop(); }

    QStringList questions() const
    {
        QStringList texts;
        for (const Asked &a : asked)
            texts << a.what;
        return texts;
    }

    // Clicks that button of a message box.
    static Answer button(QMessageBox::StandardButton which)
    {
        return [which](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box || !box->button(which))
                return false;
            box->button(which)->click();
            return true;
        };
    }
    // Types into a password dialog's fields (by accessible name) and presses OK.
    static Answer typed(const QList<std::pair<QString, QString>> &fields)
    {
        return [fields](QWidget *w) {
            auto *buttons = w->findChild<QDialogButtonBox *>();
            if (!buttons || !buttons->button(QDialogButtonBox::Ok)->isEnabled())
                return false;   // still checking the last try, or waiting out the wrong ones
            for (const auto &[name, text] : fields)
                needed<QLineEdit>(w, name)->setText(text);
            buttons->button(QDialogButtonBox::Ok)->click();
            return true;
        };
    }
    static Answer password(const QString &text) { return typed({{"Пароль", text}}); }
    // Leaves the dialog with its Cancel button.
    static Answer cancel()
    {
        return [](QWidget *w) {
            auto *buttons = w->findChild<QDialogButtonBox *>();
            if (!buttons)
                return false;
            buttons->button(QDialogButtonBox::Cancel)->click();
            return true;
        };
    }

private:
    static QString messageOf(QWidget *w)
    {
        auto *label = w->findChild<QLabel *>("passwordMessage");
        return label && label->isVisible() ? label->text() : QString();
    }

    void poll()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible())
            return;
        Asked a;
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            a.what = box->text();
            for (QAbstractButton *b : box->buttons())
                a.buttons << b->text().remove('&');
            if (box->defaultButton())
                a.defaultButton = box->defaultButton()->text().remove('&');
        } else {
            a.what = w->objectName();
        }
        a.message = messageOf(w);
        if (answers.empty()) {
            asked << a;
            if (auto *box = qobject_cast<QMessageBox *>(w))
                (box->button(QMessageBox::No) ? box->button(QMessageBox::No) : box->buttons().value(0))->click();
            else if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
            return;
        }
        if (!answers.front()(w))
            return;
        answers.pop_front();
        asked << a;
    }
};

} // namespace zvtest
