#pragma once
// The week editor's model: one scheme's whole week, shown one weekday at a time as 10 lessons x 6
// fields, with the editor's arithmetic, its undo history and whether it holds unsaved edits.
#include "core/editorgrid.h"
#include "core/schedule.h"

#include <QAbstractTableModel>
#include <QUndoStack>

namespace zv {

class WeekGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The entries a cell's drop-down list offers, a QStringList: its column's, and the cell's own
    // text among them when it is none of them.
    static constexpr int EntriesRole = Qt::UserRole + 1;

    explicit WeekGridModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // A pick in a free cell of the day shown: the day's times are recomputed, one undo step.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Rows: the lesson numbers, with the zero lesson; columns: what each field holds.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The whole week as edited.
    const SchemeTable &scheme() const { return scheme_; }
    // A scheme as its file holds it: clean, with no history.
    void load(const SchemeTable &scheme);
    // Reads a scheme file; a missing or unreadable one gives an empty scheme.
    LoadStatus loadFile(const QString &path);
    // An empty scheme, clean: no scheme is shown.
    void clear();
    // What saving writes now: the week with saveDay's rule on the day shown.
    SchemeTable savedScheme() const { return savedForm(scheme_, shownDay_); }
    // `written` is in the scheme's file now: the model holds it and is clean.
    void markSaved(const SchemeTable &written);
    // Back to the scheme as loaded or last saved, with no history.
    void revert();

    // The weekday shown, 1 = Monday.
    int shownDay() const { return shownDay_; }
    void setShownDay(int weekday);
    // The day shown as the grid shows it.
    GridTexts dayTexts() const { return loadDay(scheme_, shownDay_); }
    // Day `from` onto the day shown, one undo step.
    void copyDayFrom(int from);

    // Saving would change the file: the scheme differs from the one loaded or last saved.
    bool isDirty() const { return dirty_; }
    // Each pick and each day copy is one command; undoing back to the scheme loaded or saved
    // makes the model clean again.
    QUndoStack *undoStack() { return &undoStack_; }

    // Local source: the free cells can be picked; server source: none.
    void setEditable(bool editable);
    bool isEditable() const { return editable_; }
    // 1 when the school has a zero lesson: the rows are numbered from 0.
    void setZeroLesson(int zeroLesson);

signals:
    void dirtyChanged(bool dirty);
    // The day shown changed, also by an undo or redo of another day's edit.
    void shownDayChanged(int weekday);

private:
    class Edit;
    // The scheme and the day shown by a command or a load.
    void show(const SchemeTable &scheme, int weekday);
    void push(const SchemeTable &after, const QString &what);
    void updateDirty();

    SchemeTable scheme_;
    SchemeTable clean_;   // as loaded or last saved
    QUndoStack undoStack_;
    int shownDay_ = 1;
    int zeroLesson_ = 0;
    bool editable_ = true;
    bool dirty_ = false;
};

} // namespace zv
