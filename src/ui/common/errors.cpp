#include "ui/common/errors.h"

#include <QMessageBox>

namespace zv {

void showError(const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Кварелла"), text, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->show();
}

} // namespace zv

#include <QTimer>

namespace zv {

QMessageBox *showErrorBriefly(const QString &text, int msecs)
{
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Кварелла"), text, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    QTimer::singleShot(msecs, box, &QMessageBox::close);
    box->show();
    return box;
}

} // namespace zv
