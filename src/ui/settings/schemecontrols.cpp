// The settings window's scheme list: choosing, adding, saving and deleting schemes, and the
// local or server mode of its controls.
#include "ui/common/errors.h"
#include "core/textfile.h"
#include "core/schemes.h"
#include "ui/settings/settingswindow.h"
#include "ui/settings/weekgrid.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeView>

namespace zv {

namespace {
// The file a scheme may be written to or deleted as: inside the source folder, never the list.
QString writableFile(const Shared &s, const QString &name)
{
    return namesListFile(name) || namesDaysOffFile(name) ? QString() : s.schemeFile(name);
}
} // namespace

void SettingsWindow::connectSchemeControls()
{
    schemeListView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(schemeListView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { schemeListMenu->popup(schemeListView->viewport()->mapToGlobal(at)); });
    connect(deleteSchemeAction, &QAction::triggered, this, &SettingsWindow::onDeleteSchemeClicked);
    // A click on the scheme shown reloads it from its file.
    connect(schemeListView, &QTreeView::clicked, this, [this](const QModelIndex &index) {
        if (index == schemeListView->currentIndex() && settleGridEdits())
            showChosenScheme();
    });
    // A scheme chosen with the keyboard is shown too, so "Сохранить" never writes one scheme's
    // grid into another's file.
    connect(schemeListView->selectionModel(), &QItemSelectionModel::currentChanged, this, &SettingsWindow::onSchemeChosen);
    connect(addSchemeButton, &QToolButton::clicked, this, &SettingsWindow::onAddSchemeClicked);
    connect(newSchemeEdit, &QLineEdit::returnPressed, this, &SettingsWindow::onAddSchemeClicked);
    connect(weekGrid, &WeekGrid::saveClicked, this, &SettingsWindow::onSaveSchemeClicked);
}

void SettingsWindow::applyListMode(bool local)
{
    newSchemeEdit->setEnabled(local);
    addSchemeButton->setEnabled(local);
    schemeListView->setContextMenuPolicy(local ? Qt::CustomContextMenu : Qt::NoContextMenu);
    weekGrid->setEditable(local);
}

void SettingsWindow::onSchemeChosen(const QModelIndex &current, const QModelIndex &previous)
{
    if (!isVisible() || restoringChoice_)
        return;
    if (!settleGridEdits()) {
        // Stay on the scheme the grid shows.
        restoringChoice_ = true;
        schemeListView->setCurrentIndex(previous);
        restoringChoice_ = false;
        return;
    }
    if (current.isValid())
        showChosenScheme();
}

LoadStatus SettingsWindow::showChosenScheme(const QString &told)
{
    const QModelIndex current = schemeListView->currentIndex();
    if (!current.isValid())
        return {};
    gridScheme_ = current.data().toString();
    const LoadStatus st = loadSchemeTable(gridScheme_, told);
    weekGrid->showDay(weekGrid->shownDay());
    return st;
}

bool SettingsWindow::gridHasUnsavedEdits() const
{
    if (s_.sourceFolder != QLatin1String("local") || gridScheme_.isEmpty() || !s_.schemeList.stringList().contains(gridScheme_))
        return false;
    const QString path = writableFile(s_, gridScheme_);
    if (path.isEmpty())
        return false;
    SchemeTable file;
    file.fill(GridTexts::blank());   // a missing file is an empty scheme
    zv::loadSchemeTable(file, path);
    return gridDiffersFromFile(s_.schemeTable, weekGrid->shownDay(), weekGrid->texts(), file);
}

bool SettingsWindow::settleGridEdits()
{
    if (!gridHasUnsavedEdits())
        return true;
    switch (askAboutEdits(gridScheme_)) {
    case EditsAnswer::Save:
        return saveGrid(gridScheme_);
    case EditsAnswer::Drop:
        revertGridToFile();
        return true;
    case EditsAnswer::Stay:
        break;
    }
    return false;
}

SettingsWindow::EditsAnswer SettingsWindow::askAboutEdits(const QString &name)
{
    const auto answer = QMessageBox::question(this, windowTitle(),
                                              QStringLiteral("Сохранить изменения в расписании «%1»?").arg(name),
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Yes)
        return EditsAnswer::Save;
    if (answer == QMessageBox::No)
        return EditsAnswer::Drop;
    return EditsAnswer::Stay;
}

void SettingsWindow::revertGridToFile()
{
    SchemeTable file;
    file.fill(GridTexts::blank());
    if (const QString path = writableFile(s_, gridScheme_); !path.isEmpty())
        zv::loadSchemeTable(file, path);
    s_.schemeTable = file;
    // Boxes blank first: a stored text that is no entry must not leave an edit showing.
    weekGrid->resetBoxes();
    weekGrid->loadDay(weekGrid->shownDay());
}

bool SettingsWindow::createScheme(const QString &name)
{
    const QString path = writableFile(s_, name);
    const QString err = path.isEmpty() ? schemeNameProblem(name) : zv::createSchemeFile(path);
    if (!err.isEmpty())
        showError(QStringLiteral("Расписание не создано.\n") + err);
    return err.isEmpty();
}

void SettingsWindow::onAddSchemeClicked()
{
    QStringList names = s_.schemeList.stringList();
    const QString name = newSchemeEdit->text();
    const AddCheck check = checkAdd(names, name);
    if (!check.add) {
        if (!check.message.isEmpty())
            showError(check.message);
        return;
    }
    // The new scheme will be shown: the grid's edits are settled first.
    if (!settleGridEdits())
        return;
    // The scheme file first, then the list that names it: a failure leaves both as they were.
    if (!createScheme(name))
        return;
    names << name;
    const QString err = writeAnsiLines(s_.schemeListFile(), schemeListLines(s_.listTexts, names));
    if (!err.isEmpty()) {
        deleteSchemeFile(writableFile(s_, name));
        showError(QStringLiteral("Расписание не создано.\n") + err);
        return;
    }
    s_.listTexts.fillDefaults();
    const int row = s_.schemeList.rowCount();
    s_.schemeList.insertRows(row, 1);
    s_.schemeList.setData(s_.schemeList.index(row), name);
    schemeListView->setFocus();
    selectScheme(row);
    showChosenScheme();
    newSchemeEdit->clear();
    newSchemeEdit->setFocus();
    weekGrid->setEnabled(true);
}

void SettingsWindow::onSaveSchemeClicked()
{
    const QModelIndex current = schemeListView->currentIndex();
    if (current.isValid())
        saveGrid(current.data().toString());
}

bool SettingsWindow::saveGrid(const QString &name)
{
    saveDay(s_.schemeTable, weekGrid->shownDay(), weekGrid->texts());
    const QString path = writableFile(s_, name);
    const QString err = path.isEmpty() ? schemeNameProblem(name) : saveSchemeFile(path, s_.schemeTable);
    if (!err.isEmpty()) {
        showError(QStringLiteral("Расписание не сохранено.\n") + err);
        return false;
    }
    day_.ringFromFirstScheme();
    return true;
}

bool SettingsWindow::ask(const QString &title, const QString &text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return QMessageBox::question(this, title, shown, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void SettingsWindow::onDeleteSchemeClicked()
{
    const QModelIndex current = schemeListView->currentIndex();
    if (!current.isValid())
        return;
    const QString name = current.data().toString();
    const int row = current.row();
    if (!settleGridEdits() || !ask(deleteTitle(), deleteQuestion(name)))
        return;
    day_.setRinging(false);
    // The list first: if it cannot be written, nothing is deleted.
    QStringList names = s_.schemeList.stringList();
    names.removeAt(row);
    const QString err = writeAnsiLines(s_.schemeListFile(), schemeListLines(s_.listTexts, names));
    if (!err.isEmpty()) {
        showError(QStringLiteral("Расписание не удалено.\n") + err);
        if (s_.schemeInUse())
            day_.setRinging(true);
        return;
    }
    s_.listTexts.fillDefaults();
    if (s_.schemeList.rowCount() == 1) {
        weekGrid->setEnabled(false);
        weekGrid->resetBoxes();
        day_.hideArrows();
        day_.setStripTextShown(false);
    }
    // The grid's scheme may be going: nothing of it is left to save.
    gridScheme_.clear();
    if (const QString path = writableFile(s_, name); !path.isEmpty())
        if (const QString e = deleteSchemeFile(path); !e.isEmpty())
            showError(e);
    s_.schemeList.removeRows(row, 1);
    s_.schemeTable.fill(QString());
    weekGrid->resetBoxes();
    if (s_.schemeList.rowCount() > 0) {
        schemeListView->setFocus();
        selectScheme(0);
        showChosenScheme();
        day_.ringFromFirstScheme();
    }
}

} // namespace zv
