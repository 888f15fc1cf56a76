// The week editor's model without widgets: a pick recomputes the day, every edit is one undo step,
// and the model knows whether saving would change the scheme's file.
#include "common/programfolder.h"
#include "core/textfile.h"
#include "day/schoolday.h"
#include "day/weekgridmodel.h"

#include <QSignalSpy>
#include <QtTest>

using namespace zv;
using zvtest::ProgramFolder;

namespace {
// Row `r` (1-based) of the day shown, as "h|m|eh|em|dur|break".
QString row(const WeekGridModel &m, int r)
{
    QStringList cells;
    for (int c = 0; c < kFieldsPerDay; ++c)
        cells << m.index(r - 1, c).data().toString();
    return cells.join('|');
}

bool pick(WeekGridModel &m, int r, int field, const QString &text)
{
    return m.setData(m.index(r - 1, field - 1), text);
}

// A week whose Monday is the given rows ("h m eh em dur break", "_" blank), every other day blank.
SchemeTable monday(const QStringList &rows)
{
    SchemeTable s;
    s.fill(GridTexts::blank());
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList cells = rows[i].split(' ');
        for (int j = 0; j < cells.size(); ++j)
            s.at(i + 1, j + 1) = cells[j] == "_" ? GridTexts::blank() : cells[j];
    }
    return s;
}

const QString kBlankRow = " | | | | | ";
} // namespace

class TstWeekGridModel : public QObject {
    Q_OBJECT
private slots:
    // Each pick recomputes the day shown, as the editor's arithmetic does; the other days stay.
    void pickRecomputesTheDay()
    {
        WeekGridModel m;
        QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
        QVERIFY(pick(m, 1, kStartH, "8"));
        QVERIFY(pick(m, 1, kStartM, "00"));
        QVERIFY(pick(m, 1, kDur, "45"));
        QVERIFY(pick(m, 1, kBreak, "10"));
        QVERIFY(pick(m, 2, kDur, "40"));
        QCOMPARE(row(m, 1), QString("8|00|8|45|45|10"));
        QCOMPARE(row(m, 2), QString("8|55|9|35|40| "));
        QCOMPARE(row(m, 3), kBlankRow);
        QVERIFY(!changed.isEmpty());
        // The ends are computed, never picked.
        QVERIFY(!pick(m, 1, kEndH, "11"));
        QVERIFY(!(m.flags(m.index(0, kEndM - 1)) & Qt::ItemIsEditable));
        QCOMPARE(row(m, 1), QString("8|00|8|45|45|10"));
        m.setShownDay(2);
        QCOMPARE(row(m, 1), kBlankRow);
        m.setShownDay(1);
        QCOMPARE(row(m, 2), QString("8|55|9|35|40| "));
        // The server's schemes are only shown.
        m.setEditable(false);
        QVERIFY(!pick(m, 1, kDur, "30"));
        QCOMPARE(row(m, 1), QString("8|00|8|45|45|10"));
    }

    void cellsOfferTheirEntries()
    {
        WeekGridModel m;
        m.load(monday({"8 03 8 45 42 10"}));
        QCOMPARE(m.index(0, kStartM - 1).data(WeekGridModel::EntriesRole).toStringList(), boxEntries(kStartM, "03"));
        QCOMPARE(m.index(0, kDur - 1).data(WeekGridModel::EntriesRole).toStringList(), boxEntries(kDur, "42"));
        QCOMPARE(m.index(1, kDur - 1).data(WeekGridModel::EntriesRole).toStringList(), columnEntries(kDur));
        QCOMPARE(m.headerData(0, Qt::Vertical).toString(), QString("1"));
        QSignalSpy renumbered(&m, &QAbstractItemModel::headerDataChanged);
        m.setZeroLesson(1);
        QCOMPARE(renumbered.size(), 1);
        QCOMPARE(m.headerData(0, Qt::Vertical).toString(), QString("0"));
        QCOMPARE(m.headerData(9, Qt::Vertical).toString(), QString("9"));
    }

    // Dirty is "saving would change the file": undoing back to the scheme loaded makes it clean,
    // and so does picking the loaded value again.
    void undoRedoAndClean()
    {
        WeekGridModel m;
        m.load(monday({"8 00 8 45 45 10", "8 55 9 40 45 _"}));
        QVERIFY(!m.isDirty());
        QSignalSpy dirty(&m, &WeekGridModel::dirtyChanged);
        QVERIFY(pick(m, 1, kDur, "40"));
        QVERIFY(pick(m, 2, kDur, "35"));
        QVERIFY(m.isDirty());
        QCOMPARE(dirty.size(), 1);
        QCOMPARE(m.undoStack()->count(), 2);
        QCOMPARE(row(m, 2), QString("8|50|9|25|35| "));

        m.undoStack()->undo();
        QCOMPARE(row(m, 2), QString("8|50|9|35|45| "));
        QVERIFY(m.isDirty());
        m.undoStack()->undo();
        QCOMPARE(row(m, 1), QString("8|00|8|45|45|10"));
        QCOMPARE(row(m, 2), QString("8|55|9|40|45| "));
        QVERIFY(!m.isDirty());
        QVERIFY(m.undoStack()->isClean());
        QCOMPARE(dirty.size(), 2);
        QCOMPARE(dirty.last().first().toBool(), false);

        m.undoStack()->redo();
        QCOMPARE(row(m, 1), QString("8|00|8|40|40|10"));
        QVERIFY(m.isDirty());
        QVERIFY(pick(m, 1, kDur, "45"));
        QVERIFY(!m.isDirty());

        // An undo of another day's edit shows that day again.
        m.setShownDay(4);
        QSignalSpy shown(&m, &WeekGridModel::shownDayChanged);
        m.undoStack()->undo();
        QCOMPARE(m.shownDay(), 1);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(row(m, 1), QString("8|00|8|40|40|10"));
    }

    // A day copy is one step, undone as a whole.
    void copyOfADayUndone()
    {
        WeekGridModel m;
        m.load(monday({"8 00 8 45 45 10", "8 55 9 40 45 _"}));
        m.setShownDay(3);
        QVERIFY(pick(m, 1, kStartH, "9"));
        const int before = m.undoStack()->count();
        m.copyDayFrom(1);
        QCOMPARE(m.undoStack()->count(), before + 1);
        QCOMPARE(m.shownDay(), 3);
        QCOMPARE(row(m, 1), QString("8|00|8|45|45|10"));
        QCOMPARE(row(m, 2), QString("8|55|9|40|45| "));
        m.undoStack()->undo();
        QCOMPARE(row(m, 1), QString("9| | | | | "));
        QCOMPARE(row(m, 2), kBlankRow);
        m.undoStack()->undo();
        QCOMPARE(row(m, 1), kBlankRow);
        QVERIFY(!m.isDirty());
        m.setShownDay(1);
        QCOMPARE(row(m, 1), QString("8|00|8|45|45|10"));
    }

    // "Сохранить" writes the model's week, the day shown by the saving rule, and the model is clean;
    // a write that fails leaves it dirty.
    void savingWritesTheFileAndMakesItClean()
    {
        ProgramFolder folder;
        folder.scheme("A", {"8:00-8:45"});
        folder.list({"A"});
        SchoolDay day(folder.path(), [] { return QDateTime(QDate(2026, 12, 14), QTime(7, 0)); });
        day.applySource();
        WeekGridModel &m = day.weekGrid();
        const QString path = folder.file("local/A.ini");
        QVERIFY(m.loadFile(path).loaded);
        m.setShownDay(1);
        QCOMPARE(row(m, 1), QString("8|00|8|45|45|10"));
        QVERIFY(pick(m, 1, kDur, "40"));   // row 2 starts at 8:50 with no end: no lesson
        QVERIFY(m.isDirty());

        QSignalSpy dirty(&m, &WeekGridModel::dirtyChanged);
        QCOMPARE(day.saveScheme("A"), QString());
        QVERIFY(!m.isDirty());
        QCOMPARE(dirty.size(), 1);
        const QStringList lines = readAnsiLines(path).lines;
        QVERIFY2(lines.value(0).startsWith("8:00:8:40:40: :8:00:8:45:45:10:"), qPrintable(lines.value(0)));
        QCOMPARE(lines.value(1), QString(" :").repeated(42));
        SchemeTable back;
        QVERIFY(loadSchemeTable(back, path).loaded);
        QCOMPARE(m.scheme(), back);
        QCOMPARE(day.ringingScheme().bellTable.end(1, 1), QString("8:40"));   // the bells follow the file
        // The file holds the edit now: undoing it is an edit.
        m.undoStack()->undo();
        QVERIFY(m.isDirty());

        // A folder where the file goes blocks the write: nothing is marked saved.
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir(folder.path()).mkpath("local/A.ini"));
        QVERIFY(!day.saveScheme("A").isEmpty());
        QVERIFY(m.isDirty());
    }

    // A text a hand-made or server scheme holds is shown, offered and written back as it is.
    void hostileCellTextKept()
    {
        ProgramFolder folder;
        QDir(folder.path()).mkpath("local");
        const QString path = folder.file("local/A.ini");
        const QString odd = "%1<b>../x десять";
        QStringList lines = ProgramFolder::everyDay(QString());
        lines[0] = "8:00:8:45:45:" + odd + ":" + QString(" :").repeated(36);
        lines[1] = "8:45:9:30:45: :" + QString(" :").repeated(36);
        QVERIFY(writeAnsiLines(path, lines).isEmpty());
        folder.list({"A"});
        SchoolDay day(folder.path(), [] { return QDateTime(QDate(2026, 12, 14), QTime(7, 0)); });
        day.applySource();
        WeekGridModel &m = day.weekGrid();
        QVERIFY(m.loadFile(path).loaded);
        m.setShownDay(1);
        const QModelIndex cell = m.index(0, kBreak - 1);
        QCOMPARE(cell.data().toString(), odd);
        QCOMPARE(cell.data(WeekGridModel::EntriesRole).toStringList().last(), odd);
        QVERIFY(pick(m, 1, kDur, "40"));   // recomputed around it: the text counts 0 minutes
        QCOMPARE(row(m, 1), "8|00|8|40|40|" + odd);
        QCOMPARE(row(m, 2), QString("8|40|9|25|45| "));
        m.undoStack()->undo();
        QCOMPARE(day.saveScheme("A"), QString());
        QCOMPARE(readAnsiLines(path).lines, lines);
    }
};

QTEST_GUILESS_MAIN(TstWeekGridModel)
#include "tst_weekgridmodel.moc"
