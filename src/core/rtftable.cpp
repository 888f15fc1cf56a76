/*
 * Turns one weekday's part of the editor grid into a table of strings, and renders such a table as
 * RTF bytes or as tab-separated text. dayTable builds the rows; rtfBytes and plainText each take a
 * finished table, so both forms can show the same cells. Nothing is kept between calls.
 */
#include "core/rtftable.h"

#include "core/textfile.h"

namespace zv {

namespace {

constexpr int CellWidth = 1000;   // right edge of cell k is k * CellWidth twips
constexpr int CellIndent = 50;    // gap parameter of every row, twips
constexpr const char *Cr = "\r\n";

QString timeCell(const GridTexts &g, int row, int hourCol)
{
    // The hour alone decides: a blank one empties the cell whatever the minute holds, while "8"
    // and "30" give "8:30".
    if (g.at(row, hourCol) == GridTexts::blank())
        return {};
    return g.at(row, hourCol) + QLatin1Char(':') + g.at(row, hourCol + 1);
}

// The RTF text of a table; cell texts go in unescaped.
QString rtfText(const QList<QStringList> &table)
{
    const QString cr = QLatin1String(Cr);
    QString s = QStringLiteral("{\\rtf1\\ansi\\ansicpg1251") + cr;
    for (const QStringList &row : table) {
        s += QStringLiteral("\\trowd\\trgaph") + QString::number(CellIndent) + cr;
        // RTF wants the right edges of a row's cells before their content, so this loop comes
        // first; five cells end at 1000, 2000 and so on up to 5000 twips.
        for (int k = 1; k <= row.size(); ++k)
            s += QStringLiteral("\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
                                "\\clbrdrr\\brdrs\\brdrw10\\cellx")
                 + QString::number(k * CellWidth) + cr;
        s += QStringLiteral("\\pard\\intbl") + cr;
        for (const QString &cell : row)
            s += cell + QStringLiteral("\\cell") + cr;
        s += QStringLiteral("\\row") + cr;
    }
    return s + QLatin1Char('}');
}

} // namespace

QList<QStringList> dayTable(const QStringList &labels, const GridTexts &g)
{
    QList<QStringList> t;
    t << QStringList{QStringLiteral("№"), QStringLiteral("Начало"), QStringLiteral("Окончание"),
                     QStringLiteral("Длительность"), QStringLiteral("Перемена")};
    // Grid rows count from 1 and labels from 0; value() gives an empty label when the list is too
    // short.
    for (int r = 1; r <= kRows; ++r)
        t << QStringList{labels.value(r - 1), timeCell(g, r, kStartH), timeCell(g, r, kEndH), g.at(r, kDur),
                         g.at(r, kBreak)};
    return t;
}

QByteArray rtfBytes(const QList<QStringList> &table)
{
    return toAnsi(rtfText(table));
}

QString plainText(const QList<QStringList> &table)
{
    QString s;
    for (const QStringList &row : table)
        s += row.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    return s;
}

} // namespace zv
