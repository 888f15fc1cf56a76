/*
 * Holds one scheme's week and presents a single weekday of it as a table. Picks and day copies
 * build a changed copy of the whole week and hand it to push(), and the undo stack then applies it
 * by running the command's redo(). Every change of week or day ends in show(), which replaces both
 * together, tells the views and works out the dirty flag again. load(), markSaved() and revert()
 * call show() directly, so they leave no undo step.
 */
#include "day/weekgridmodel.h"

#include <QUndoCommand>

namespace zv {

// One user edit: the week before and after it, and the day it was made on, which undo and redo
// show again so the user sees what changed.
class WeekGridModel::Edit : public QUndoCommand {
public:
    // Both weeks are complete copies, so undoing needs no record of which cells were touched,
    // including times recomputed after a pick.
    Edit(WeekGridModel *model, const SchemeTable &before, const SchemeTable &after, int weekday, const QString &what)
        : QUndoCommand(what), model_(model), before_(before), after_(after), weekday_(weekday)
    {
    }
    void undo() override { model_->show(before_, weekday_); }
    void redo() override { model_->show(after_, weekday_); }

private:
    WeekGridModel *model_;
    SchemeTable before_, after_;
    int weekday_;
};

WeekGridModel::WeekGridModel(QObject *parent) : QAbstractTableModel(parent)
{
    clear();
}

int WeekGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kRows;
}

int WeekGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kFieldsPerDay;
}

QVariant WeekGridModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const QString text = dayTexts().at(index.row() + 1, index.column() + 1);
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return text;
    if (role == EntriesRole)
        return boxEntries(index.column() + 1, text);
    return {};
}

bool WeekGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    GridTexts g = dayTexts();
    g.at(index.row() + 1, index.column() + 1) = value.toString();
    // The times are recomputed before the day is stored, so the pick and the times that follow
    // from it go into the same undo step.
    recomputeTimes(g);
    SchemeTable after = scheme_;
    storeDay(after, shownDay_, g);
    push(after, QStringLiteral("Выбор: %1, урок %2").arg(columnName(index.column() + 1), headerData(index.row(), Qt::Vertical).toString()));
    return true;
}

Qt::ItemFlags WeekGridModel::flags(const QModelIndex &index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    if (editable_ && isFreeColumn(index.column() + 1))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant WeekGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section >= 0 && section < kRows ? lessonNumbers(zeroLesson_).at(section) : QVariant();
    return section >= 0 && section < kFieldsPerDay ? columnName(section + 1) : QVariant();
}

void WeekGridModel::load(const SchemeTable &scheme)
{
    // clean_ has to be set before show(), which ends by comparing the shown scheme with it; the
    // other way round the model would be measured against the previous scheme.
    clean_ = scheme;
    undoStack_.clear();
    show(scheme, shownDay_);
}

LoadStatus WeekGridModel::loadFile(const QString &path)
{
    SchemeTable scheme;
    scheme.fill(GridTexts::blank());
    const LoadStatus st = loadSchemeTable(scheme, path);
    load(scheme);
    return st;
}

void WeekGridModel::clear()
{
    SchemeTable empty;
    empty.fill(GridTexts::blank());
    load(empty);
}

void WeekGridModel::markSaved(const SchemeTable &written)
{
    clean_ = written;
    // The history is kept, unlike in load(): an undo after saving brings back the older week,
    // which is then compared with the written one.
    undoStack_.setClean();
    show(written, shownDay_);
}

void WeekGridModel::revert()
{
    undoStack_.clear();
    show(clean_, shownDay_);
}

void WeekGridModel::setShownDay(int weekday)
{
    if (weekday < 1 || weekday > kDays)
        return;
    // Only the view changes, so no command is pushed. The dirty flag is still worked out again,
    // because that comparison takes the shown day as well.
    show(scheme_, weekday);
}

void WeekGridModel::copyDayFrom(int from)
{
    if (from < 1 || from > kDays)
        return;
    SchemeTable after = scheme_;
    copyDay(after, from, shownDay_);
    push(after, QStringLiteral("Копирование дня: %1").arg(weekdayPlain(from)));
}

void WeekGridModel::setEditable(bool editable)
{
    if (editable == editable_)
        return;
    editable_ = editable;
    emit dataChanged(index(0, 0), index(kRows - 1, kFieldsPerDay - 1));
}

void WeekGridModel::setZeroLesson(int zeroLesson)
{
    if (zeroLesson == zeroLesson_)
        return;
    zeroLesson_ = zeroLesson;
    emit headerDataChanged(Qt::Vertical, 0, kRows - 1);
}

void WeekGridModel::show(const SchemeTable &scheme, int weekday)
{
    // The comparison needs the old day, so it comes before the assignment. Both members are set
    // before the first signal, so a slot that calls dayTexts() already gets the new day.
    const bool dayChanged = weekday != shownDay_;
    scheme_ = scheme;
    shownDay_ = weekday;
    if (dayChanged)
        emit shownDayChanged(weekday);
    // Never a reset: a view's open editors stay open.
    emit dataChanged(index(0, 0), index(kRows - 1, kFieldsPerDay - 1));
    updateDirty();
}

void WeekGridModel::push(const SchemeTable &after, const QString &what)
{
    // A pick or copy that leaves the week as it was adds no undo step.
    if (after == scheme_)
        return;
    // QUndoStack::push() calls redo() at once, and that call is what puts `after` into the model.
    undoStack_.push(new Edit(this, scheme_, after, shownDay_, what));
}

void WeekGridModel::updateDirty()
{
    const bool dirty = differsWhenSaved(scheme_, clean_, shownDay_);
    if (dirty == dirty_)
        return;
    dirty_ = dirty;
    emit dirtyChanged(dirty);
}

} // namespace zv
