#pragma once
// The one place problems reach the user: each as its kind says. A message stays until it is
// closed, a notice closes itself and takes no focus, a trouble with the server goes to the tray
// where the tray shows notes, else into a notice that replaces the earlier one of the same place.
// None of them blocks the bells.
#include "core/problem.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>

class QMessageBox;

namespace zv {

class ProblemPresenter : public QObject {
    Q_OBJECT
public:
    // Shows a note at the tray; false where there is no tray to show it.
    using TrayNote = std::function<bool(const QString &title, const QString &text)>;
    explicit ProblemPresenter(TrayNote trayNote, QObject *parent = nullptr);

    void present(const zv::Problem &problem);

private:
    TrayNote trayNote_;
    QHash<QString, QPointer<QMessageBox>> serverNotices_;   // by place
};

} // namespace zv
