#include "ui/common/errors.h"

#include <QMessageBox>
#include <QTimer>

namespace zv {

void showError(const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Кварелла"), text, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->show();
}

QMessageBox *showErrorBriefly(const QString &text, int msecs)
{
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Кварелла"), text, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    // It comes by itself, often while someone types or shows a lesson: the keys stay where they were.
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    QTimer::singleShot(msecs, box, &QMessageBox::close);
    box->show();
    return box;
}

} // namespace zv
