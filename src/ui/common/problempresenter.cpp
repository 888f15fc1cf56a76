/*
 * Routes each problem by its kind to a lasting box, a brief one or the tray.
 */
#include "ui/common/problempresenter.h"

#include "ui/common/errors.h"

#include <QMessageBox>

namespace zv {

ProblemPresenter::ProblemPresenter(TrayNote trayNote, QObject *parent) : QObject(parent), trayNote_(std::move(trayNote))
{
}

void ProblemPresenter::present(const Problem &p)
{
    switch (p.kind) {
    case Problem::Kind::Message:
        showError(p.text);
        return;
    case Problem::Kind::Notice:
        showErrorBriefly(p.text);
        return;
    case Problem::Kind::Server:
        if (trayNote_ && trayNote_(QStringLiteral("Кварелла"), p.text))
            return;
        // The QPointer turns null once its box is deleted, so only a box that still exists is
        // closed here.
        if (QMessageBox *old = serverNotices_.value(p.where))
            old->close();
        serverNotices_[p.where] = showErrorBriefly(p.text);
        return;
    }
}

} // namespace zv
