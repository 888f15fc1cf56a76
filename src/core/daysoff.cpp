/*
 * Reads, checks and writes the list of periods without bells, one period per line. Files and
 * received bytes both go through daysOffFromLines(), which parses line by line and collects the
 * numbers of bad lines instead of stopping at them. Lookups then work on the resulting list, whose
 * file order decides between overlapping periods.
 */
#include "core/daysoff.h"

#include "core/textfile.h"

#include <QRegularExpression>

namespace zv {

namespace {
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

// `first` is the capture group of the day; month and year are the next two. An impossible date
// such as 31.02 gives an invalid QDate, which parseDayOffLine() rejects.
QDate dayOf(const QRegularExpressionMatch &m, int first)
{
    return QDate(m.captured(first + 2).toInt(), m.captured(first + 1).toInt(), m.captured(first).toInt());
}
} // namespace

std::optional<DayOffPeriod> parseDayOffLine(const QString &line)
{
    // ASCII digits only: QDate::fromString would also take other scripts' digits and one-digit days.
    static const QRegularExpression period(QStringLiteral(
        "^([0-9]{2})\\.([0-9]{2})\\.([0-9]{4})(?:-([0-9]{2})\\.([0-9]{2})\\.([0-9]{4}))?(?:\\s+(.*))?$"));
    const QRegularExpressionMatch m = period.match(line.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    DayOffPeriod p;
    p.from = dayOf(m, 1);
    // Group 4 is empty when the line has a single date, and the period then begins and ends on
    // that day.
    p.to = m.capturedLength(4) > 0 ? dayOf(m, 4) : p.from;
    p.text = m.captured(7).trimmed();
    if (!p.from.isValid() || !p.to.isValid() || p.to < p.from)
        return std::nullopt;
    return p;
}

// Writes the form parseDayOffLine() reads; a one-day period gets a single date, not a range.
QString dayOffLine(const DayOffPeriod &period)
{
    QString line = period.from.toString(kDateFormat);
    if (period.to != period.from)
        line += QLatin1Char('-') + period.to.toString(kDateFormat);
    if (!period.text.isEmpty())
        line += QLatin1Char(' ') + period.text;
    return line;
}

DaysOffFile daysOffFromLines(const QStringList &lines, const QString &where)
{
    DaysOffFile f;
    f.exists = true;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        if (const std::optional<DayOffPeriod> p = parseDayOffLine(lines[i])) {
            f.periods << *p;
        } else if (++f.badLineCount <= kBadLinesTold) {
            // The condition above counts every bad line, but only the first kBadLinesTold numbers
            // are kept; the index becomes 1-based.
            f.badLines << int(i + 1);
        }
    }
    if (f.badLineCount > 0) {
        QStringList numbers;
        for (int n : std::as_const(f.badLines))
            numbers << QString::number(n);
        QString told = numbers.join(QStringLiteral(", "));
        // With 7 bad lines, five numbers are listed and " и еще 2" follows.
        if (f.badLineCount > f.badLines.size())
            told += QStringLiteral(" и еще %1").arg(f.badLineCount - f.badLines.size());
        f.badLinesNote = QStringLiteral("В файле %1 пропущены строки %2: нужна дата ДД.ММ.ГГГГ или период "
                                        "ДД.ММ.ГГГГ-ДД.ММ.ГГГГ, затем через пробел текст")
                             .arg(where, told);
    }
    return f;
}

DaysOffFile readDaysOff(const QString &path, const QString &where)
{
    const ReadResult r = readAnsiLines(path);
    if (!r.exists)
        return {};
    // Here exists stays true beside the error, so a caller can tell an unreadable file from an
    // absent one.
    if (!r.ok) {
        DaysOffFile f;
        f.exists = true;
        f.error = where.isEmpty() ? r.error : QStringLiteral("Не удалось прочитать файл %1: %2").arg(where, r.reason);
        return f;
    }
    return daysOffFromLines(r.lines, where.isEmpty() ? path : where);
}

QString daysOffRefusal(const QByteArray &bytes)
{
    QStringList lines;
    if (const QString error = linesOf(bytes, lines); !error.isEmpty())
        return error;
    // The file name may be empty because only the periods and the count are used, not the note.
    const DaysOffFile f = daysOffFromLines(lines, {});
    if (f.periods.isEmpty() && f.badLineCount > 0)
        return QStringLiteral("в нем нет ни одной даты ДД.ММ.ГГГГ");
    return {};
}

QString writeDaysOff(const QString &path, const QList<DayOffPeriod> &periods)
{
    QStringList lines;
    for (const DayOffPeriod &p : periods)
        lines << dayOffLine(p);
    return writeAnsiLines(path, lines);
}

std::optional<DayOffPeriod> dayOffOn(const QList<DayOffPeriod> &periods, const QDate &date)
{
    for (const DayOffPeriod &p : periods)
        if (p.from <= date && date <= p.to)
            return p;
    return std::nullopt;
}

QString dayOffStripLine(const DayOffPeriod &period)
{
    const QString line = QStringLiteral("Сегодня звонков нет");
    return period.text.isEmpty() ? line : line + QLatin1Char(' ') + period.text;
}

} // namespace zv
