/*
 * Gathers the facts about the running program and shows rows of text in a grid.
 * currentAboutFacts() reads the facts from the school day, Qt and the sound outputs; showRows()
 * puts a new grid above the status label and the close button, which the constructor lays out
 * once. A row with a path gets a button that hands its folder to opener_ and reports a failure in
 * the status label.
 */
#include "ui/about/aboutwindow.h"

#include "day/schoolday.h"
#include "sound/soundoutputs.h"

#include <QDesktopServices>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtGlobal>

namespace zv {

AboutFacts currentAboutFacts(const SchoolDay &day, const QDate &today)
{
    AboutFacts f;
    f.caption = programCaption();
    f.version = QStringLiteral(ZVONOK_VERSION);
    // qVersion() names the Qt library loaded at run time, which can differ from the one the
    // program was built with.
    f.qtVersion = QString::fromLatin1(qVersion());
    f.programDir = day.programDir();
    f.today = today;
    f.source = day.source();
    f.serverAddress = day.serverAddress() + QLatin1Char(':') + day.serverPort();
    f.onStoredCopy = day.onStoredCopy();
    f.soundOutput = currentSoundOutput();
    f.todaysKind = day.ringingOn(today);
    return f;
}

AboutWindow::AboutWindow(QWidget *parent)
    : QWidget(parent, Qt::Window), opener_([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
    setWindowTitle(QStringLiteral("О программе"));
    setAccessibleName(QStringLiteral("О программе"));
    layout_ = new QVBoxLayout(this);
    // Why a folder did not open; the window stays usable.
    status_ = new QLabel(this);
    status_->setAccessibleName(QStringLiteral("Сообщение"));
    status_->setWordWrap(true);
    status_->hide();
    layout_->addWidget(status_);
    auto *close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setAccessibleName(QStringLiteral("Закрыть"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    layout_->addWidget(close, 0, Qt::AlignRight);
}

void AboutWindow::showRows(const QList<AboutRow> &rows)
{
    // The rows are rebuilt each time the window opens: files come and go while the program runs.
    delete rowsBox_;
    // Deleting the old box took its grid, labels and buttons with it; on the first call rowsBox_
    // is null and the delete does nothing.
    rowsBox_ = new QWidget(this);
    auto *grid = new QGridLayout(rowsBox_);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < rows.size(); ++i) {
        const AboutRow &row = rows[i];
        auto *label = new QLabel(row.label + QLatin1Char(':'), rowsBox_);
        auto *text = new QLabel(row.text, rowsBox_);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setAccessibleName(row.label);
        label->setBuddy(text);
        grid->addWidget(label, i, 0, Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(text, i, 1);
        // A row without a path has only its two labels, and its third column stays empty.
        if (row.path.isEmpty())
            continue;
        auto *open = new QPushButton(QStringLiteral("Открыть папку"), rowsBox_);
        open->setAccessibleName(QStringLiteral("Открыть папку: %1").arg(row.label));
        // A path can come without a folder to open; its button is then shown but disabled.
        open->setEnabled(!row.folderToOpen.isEmpty());
        const QUrl url = QUrl::fromLocalFile(row.folderToOpen);
        // The URL is captured by value because `rows` belongs to the caller and may be gone by the
        // click. opener_ is read at the click, so setOpener() also acts on rows already shown.
        connect(open, &QPushButton::clicked, this, [this, url] {
            const bool opened = opener_(url);
            status_->setText(opened ? QString()
                                    : QStringLiteral("Не удалось открыть папку %1: на компьютере нет программы, "
                                                     "которая показывает папки.")
                                          .arg(QDir::toNativeSeparators(url.toLocalFile())));
            status_->setVisible(!opened);
        });
        grid->addWidget(open, i, 2);
    }
    grid->setColumnStretch(1, 1);
    // Index 0 keeps the new box above the status label and the close button.
    layout_->insertWidget(0, rowsBox_);
    // A message left from an earlier opening would speak of a folder in the old rows.
    status_->hide();
}

} // namespace zv
