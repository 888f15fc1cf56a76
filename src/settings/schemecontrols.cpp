// The settings window's scheme list: choosing, adding, saving and deleting schemes, and the
// local or server mode of its controls.
#include "engine/errors.h"
#include "engine/stripwindow.h"
#include "engine/textfile.h"
#include "settings/schemes.h"
#include "settings/settingswindow.h"
#include "settings/weekgrid.h"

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
    // An empty result means the name must not be used as a scheme file. Callers test for it before
    // they write or delete.
    return namesListFile(name) || namesDaysOffFile(name) ? QString() : s.schemeFile(name);
}
} // namespace

void SettingsWindow::connectSchemeControls()
{
    sListView2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(sListView2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu3->popup(sListView2->viewport()->mapToGlobal(at)); });
    connect(E1, &QAction::triggered, this, &SettingsWindow::E1Click);
    // A click on the scheme shown reloads it from its file.
    connect(sListView2, &QTreeView::clicked, this, [this](const QModelIndex &index) {
        // If onSchemeChosen() went back to the previous row, the clicked row is no longer the
        // current one, and the grid is left alone.
        if (index == sListView2->currentIndex() && settleGridEdits())
            ListView2Click();
    });
    // A scheme chosen with the keyboard is shown too, so "Сохранить" never writes one scheme's
    // grid into another's file.
    connect(sListView2->selectionModel(), &QItemSelectionModel::currentChanged, this, &SettingsWindow::onSchemeChosen);
    connect(sSpeedButton1, &QToolButton::clicked, this, &SettingsWindow::sSpeedButton1Click);
    connect(sEdit6, &QLineEdit::returnPressed, this, &SettingsWindow::sSpeedButton1Click);
    connect(sGroupBox6->sSpeedButton2, &QPushButton::clicked, this, &SettingsWindow::sSpeedButton2Click);
}

void SettingsWindow::applyListMode(bool local)
{
    sEdit6->setEnabled(local);
    sSpeedButton1->setEnabled(local);
    // Without the custom policy the list stops asking for its menu, so the delete action cannot be
    // reached from it in server mode.
    sListView2->setContextMenuPolicy(local ? Qt::CustomContextMenu : Qt::NoContextMenu);
    sGroupBox6->setEditable(local);
}

void SettingsWindow::onSchemeChosen(const QModelIndex &current, const QModelIndex &previous)
{
    // Going back to the previous row below emits currentChanged again; the flag keeps that second
    // call from asking about the same edits.
    if (!isVisible() || restoringChoice_)
        return;
    if (!settleGridEdits()) {
        // Stay on the scheme the grid shows.
        restoringChoice_ = true;
        sListView2->setCurrentIndex(previous);
        restoringChoice_ = false;
        return;
    }
    if (current.isValid())
        ListView2Click();
}

// Loads the current row's scheme and keeps the day that was shown. Unsaved edits are overwritten,
// so callers settle them first.
LoadStatus SettingsWindow::ListView2Click()
{
    const QModelIndex current = sListView2->currentIndex();
    if (!current.isValid())
        return {};
    const int d = sGroupBox6->shownDay();
    sGroupBox6->denradbut[d]->setChecked(true);
    // Remembers whose texts the grid holds; the checks for unsaved edits use this name rather than
    // the current row, which may already have moved on.
    gridScheme_ = current.data().toString();
    const LoadStatus st = LoadShema(gridScheme_);
    sGroupBox6->LoadDen(d);
    return st;
}

bool SettingsWindow::gridHasUnsavedEdits() const
{
    // Nothing counts as unsaved for the server source, before a scheme was loaded, or once the
    // scheme has left the list.
    if (s_.dir_spis != QLatin1String("local") || gridScheme_.isEmpty() || !s_.spisok.stringList().contains(gridScheme_))
        return false;
    const QString path = writableFile(s_, gridScheme_);
    if (path.isEmpty())
        return false;
    Shema file;
    file.fill(GridTexts::blank());   // a missing file is an empty scheme
    // Compares with a fresh read of the file instead of keeping a changed flag, so an edit typed
    // and taken back raises no question. The zv:: prefix selects the free function, which the
    // member of the same name hides.
    zv::LoadShema(file, path);
    return gridDiffersFromFile(s_.shema, sGroupBox6->shownDay(), sGroupBox6->texts(), file);
}

// Returns true when the grid may be replaced. Each action that loads another scheme must stop on
// false, or the edits are lost.
bool SettingsWindow::settleGridEdits()
{
    if (!gridHasUnsavedEdits())
        return true;
    switch (askAboutEdits(gridScheme_)) {
    case EditsAnswer::Save:
        // A failed save returns false as well, so the edits stay in the grid.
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
    // Cancelling the box means staying on the scheme, so closing it loses nothing.
    return EditsAnswer::Stay;
}

void SettingsWindow::revertGridToFile()
{
    Shema file;
    file.fill(GridTexts::blank());
    if (const QString path = writableFile(s_, gridScheme_); !path.isEmpty())
        zv::LoadShema(file, path);
    s_.shema = file;
    // Boxes blank first: a stored text that is no entry must not leave an edit showing.
    sGroupBox6->resetCombs();
    sGroupBox6->LoadDen(sGroupBox6->shownDay());
}

bool SettingsWindow::CreateNewShema(const QString &name)
{
    const QString path = writableFile(s_, name);
    // The zv:: prefix is needed here: without it the name would mean this method itself.
    const QString err = path.isEmpty() ? schemeNameProblem(name) : zv::CreateNewShema(path);
    if (!err.isEmpty())
        showError(QStringLiteral("Расписание не создано.\n") + err);
    return err.isEmpty();
}

void SettingsWindow::sSpeedButton1Click()
{
    QStringList names = s_.spisok.stringList();
    const QString name = sEdit6->text();
    // A refusal without a message ends quietly.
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
    if (!CreateNewShema(name))
        return;
    names << name;
    const QString err = writeAnsiLines(s_.spisokFile(), spisokLines(s_.zakonch, names));
    if (!err.isEmpty()) {
        // Takes back the file created a moment ago, so no scheme is left on disk that the list
        // does not name.
        deleteShema(writableFile(s_, name));
        showError(QStringLiteral("Расписание не создано.\n") + err);
        return;
    }
    s_.zakonch.fillDefaults();
    // The row count before inserting is the new row's index: with three schemes the new one gets
    // row 3.
    const int row = s_.spisok.rowCount();
    s_.spisok.insertRows(row, 1);
    s_.spisok.setData(s_.spisok.index(row), name);
    sListView2->setFocus();
    selectScheme(row);
    ListView2Click();
    sEdit6->clear();
    sEdit6->setFocus();
    // Deleting the last scheme disables the grid, so adding one has to enable it again.
    sGroupBox6->setEnabled(true);
}

void SettingsWindow::sSpeedButton2Click()
{
    const QModelIndex current = sListView2->currentIndex();
    if (current.isValid())
        saveGrid(current.data().toString());
}

bool SettingsWindow::saveGrid(const QString &name)
{
    // The shown day's edits exist only in the boxes until this copies them into s_.shema; without
    // it the file would get that day's old texts.
    saveDay(s_.shema, sGroupBox6->shownDay(), sGroupBox6->texts());
    const QString path = writableFile(s_, name);
    const QString err = path.isEmpty() ? schemeNameProblem(name) : saveShema(path, s_.shema);
    if (!err.isEmpty()) {
        showError(QStringLiteral("Расписание не сохранено.\n") + err);
        return false;
    }
    // The scheme in use is loaded again, as it may be the one just saved. An error there is shown,
    // but the result stays true because the file was written.
    if (s_.spisok.rowCount() > 0) {
        s_.shem_num = 1;
        const LoadStatus st = s_.loadScheme(s_.caption());
        if (!st.error.isEmpty())
            showError(st.error);
        form1_->Timer2.setEnabled(true);
    }
    return true;
}

bool SettingsWindow::ask(const QString &title, const QString &text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Any answer but Yes counts as no, including closing the box.
    return QMessageBox::question(this, title, shown, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void SettingsWindow::E1Click()
{
    const QModelIndex current = sListView2->currentIndex();
    if (!current.isValid())
        return;
    const QString name = current.data().toString();
    const int row = current.row();
    // The edits are settled before the question, and a refusal at either step leaves list and
    // files as they are.
    if (!settleGridEdits() || !ask(deleteTitle(), deleteQuestion(name)))
        return;
    // Stopped while list and schemes change. A failed list write starts it again if a scheme is in
    // use, a finished deletion if schemes remain; after the last one it stays off.
    form1_->Timer2.setEnabled(false);
    // The list first: if it cannot be written, nothing is deleted.
    QStringList names = s_.spisok.stringList();
    names.removeAt(row);
    const QString err = writeAnsiLines(s_.spisokFile(), spisokLines(s_.zakonch, names));
    if (!err.isEmpty()) {
        showError(QStringLiteral("Расписание не удалено.\n") + err);
        if (s_.schemeInUse())
            form1_->Timer2.setEnabled(true);
        return;
    }
    s_.zakonch.fillDefaults();
    // The row is still in the model here, so a count of 1 means the last scheme is going.
    if (s_.spisok.rowCount() == 1) {
        sGroupBox6->setEnabled(false);
        sGroupBox6->resetCombs();
        form1_->hideArrows();
        form1_->Label1->hide();
    }
    // The grid's scheme may be going: nothing of it is left to save.
    gridScheme_.clear();
    // A file that cannot be deleted is reported, but the row still goes, since the stored list no
    // longer names it.
    if (const QString path = writableFile(s_, name); !path.isEmpty())
        if (const QString e = deleteShema(path); !e.isEmpty())
            showError(e);
    // Removing the row can change the current one and so call onSchemeChosen(); with gridScheme_
    // already empty it asks about no edits.
    s_.spisok.removeRows(row, 1);
    s_.shema.fill(QString());
    sGroupBox6->resetCombs();
    if (s_.spisok.rowCount() > 0) {
        sListView2->setFocus();
        // The first remaining scheme is shown, so grid and current row agree again after the
        // deletion.
        selectScheme(0);
        ListView2Click();
        s_.shem_num = 1;
        const LoadStatus st = s_.loadScheme(s_.caption());
        if (!st.error.isEmpty())
            showError(st.error);
        form1_->Timer2.setEnabled(true);
    }
}

} // namespace zv
