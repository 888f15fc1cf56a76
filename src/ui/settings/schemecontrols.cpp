// The settings window's scheme list: choosing, adding, saving and deleting schemes, and the
// local or server mode of its controls.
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

#include <utility>

namespace zv {

// Needs the widgets built and the model already set: setModel() gives the view a new selection
// model, so a connection made to the earlier one would hear nothing.
void SettingsWindow::connectSchemeControls()
{
    schemeListView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(schemeListView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { schemeListMenu->popup(schemeListView->viewport()->mapToGlobal(at)); });
    connect(deleteSchemeAction, &QAction::triggered, this, &SettingsWindow::onDeleteSchemeClicked);
    // A click on the scheme shown reloads it from its file.
    connect(schemeListView, &QTreeView::clicked, this, [this](const QModelIndex &index) {
        // After a refused change onSchemeChosen() has put the old row back, so the clicked row is
        // no longer the current one and nothing is reloaded.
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

// Callers empty gridScheme_ first, so settleGridEdits() cannot offer the cleared grid for saving
// under a scheme's name.
void SettingsWindow::applyListMode(bool local)
{
    newSchemeEdit->setEnabled(local);
    addSchemeButton->setEnabled(local);
    schemeListView->setContextMenuPolicy(local ? Qt::CustomContextMenu : Qt::NoContextMenu);
    weekGrid->setEditable(local);
    // Nothing is shown until the source's list is in.
    day_.weekGrid().clear();
}

void SettingsWindow::onSchemeChosen(const QModelIndex &current, const QModelIndex &previous)
{
    // While the window is hidden, the code that selects a row loads its scheme itself.
    if (!isVisible() || restoringChoice_)
        return;
    if (!settleGridEdits()) {
        // Stay on the scheme the grid shows.
        restoringChoice_ = true;
        // This emits currentChanged again; without the flag the user would be asked the same
        // question a second time.
        schemeListView->setCurrentIndex(previous);
        restoringChoice_ = false;
        return;
    }
    if (current.isValid())
        showChosenScheme();
}

// Loads the current row's scheme into the grid. gridScheme_ is set before loading, so the name
// matches the selected row even when the load reports an error. An error equal to told is not
// reported again.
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

// True only when the edits have somewhere to go: a local scheme that is still in the list and has
// a writable file. With gridScheme_ empty it is false whatever the grid holds.
bool SettingsWindow::gridHasUnsavedEdits() const
{
    if (day_.source() != Source::Local || gridScheme_.isEmpty() || !day_.schemeNames().contains(gridScheme_))
        return false;
    return !day_.writableSchemeFile(gridScheme_).isEmpty() && day_.weekGrid().isDirty();
}

// True lets the caller replace the grid: there was nothing to save, or the edits were saved or
// dropped. False means the user chose to stay or saving failed; the caller must stop and leave the
// grid as it is.
bool SettingsWindow::settleGridEdits()
{
    if (!gridHasUnsavedEdits())
        return true;
    switch (askToSave(QStringLiteral("Сохранить изменения в расписании «%1»?").arg(gridScheme_))) {
    case EditsAnswer::Save:
        return saveGrid(gridScheme_);
    case EditsAnswer::Drop:
        revertGridEdits();
        return true;
    case EditsAnswer::Stay:
        break;
    }
    return false;
}

SettingsWindow::EditsAnswer SettingsWindow::askToSave(const QString &question)
{
    // Closing the box with Esc counts as Cancel, so it never drops edits.
    const auto answer = QMessageBox::question(this, windowTitle(), question,
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Yes)
        return EditsAnswer::Save;
    if (answer == QMessageBox::No)
        return EditsAnswer::Drop;
    return EditsAnswer::Stay;
}

void SettingsWindow::revertGridEdits()
{
    day_.weekGrid().revert();
}

void SettingsWindow::onAddSchemeClicked()
{
    const QString name = newSchemeEdit->text();
    const AddCheck check = checkAdd(day_.schemeNames(), name);
    if (!check.add) {
        // A refusal without a message is silent.
        if (!check.message.isEmpty())
            day_.tell({Problem::Kind::Message, check.message, name});
        return;
    }
    // The new scheme will be shown: the grid's edits are settled first.
    if (!settleGridEdits())
        return;
    if (const QString err = day_.addScheme(name); !err.isEmpty()) {
        day_.tell({Problem::Kind::Message, err, name});
        return;
    }
    schemeListView->setFocus();
    // The new scheme is taken to be the last in the list: with three names after adding, row 2.
    selectScheme(day_.schemeNames().size() - 1);
    showChosenScheme();
    newSchemeEdit->clear();
    newSchemeEdit->setFocus();
    // Deleting the last scheme had disabled the grid.
    weekGrid->setEnabled(true);
}

void SettingsWindow::onSaveSchemeClicked()
{
    // Saves under the selected row's name, which is right only because onSchemeChosen() keeps the
    // row and the grid together.
    const QModelIndex current = schemeListView->currentIndex();
    if (current.isValid())
        saveGrid(current.data().toString());
}

bool SettingsWindow::saveGrid(const QString &name)
{
    const QString err = day_.saveScheme(name);
    if (!err.isEmpty())
        day_.tell({Problem::Kind::Message, err, name});
    return err.isEmpty();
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
    if (!settleGridEdits() || !ask(deleteTitle(), deleteQuestion(name)))
        return;
    // The grid's scheme may be going: nothing of it is left to save.
    const QString shown = std::exchange(gridScheme_, QString());
    // With gridScheme_ empty, a change of the current row during the deletion raises no question
    // about the edits.
    if (const QString err = day_.deleteScheme(current.row()); !err.isEmpty()) {
        // The scheme is still there, so its edits must count again.
        gridScheme_ = shown;
        day_.tell({Problem::Kind::Message, err, name});
        return;
    }
    if (day_.schemeNames().size() == 0) {
        weekGrid->setEnabled(false);
        return;
    }
    schemeListView->setFocus();
    selectScheme(0);
    showChosenScheme();
    // Reached only when a scheme is left, after row 0 has been selected and shown.
    day_.ringFromFirstScheme();
}

} // namespace zv
