// kanikuly.ini: its line reader, and the check of a downloaded copy before it is stored.
#include "core/daysoff.h"
#include "core/textfile.h"

#include <QDebug>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QStringList lines;
    const bool readable = zv::linesOf(bytes, lines).isEmpty();
    const zv::DaysOffFile f = zv::daysOffFromLines(lines, QStringLiteral("kanikuly.ini"));

    // Every line not blank is a period or counted as bad; the message tells a few by number.
    qsizetype blank = 0;
    for (const QString &l : std::as_const(lines))
        blank += l.trimmed().isEmpty();
    if (f.periods.size() + f.badLineCount + blank != lines.size()
        || f.badLines.size() != qMin(f.badLineCount, zv::kBadLinesTold)
        || f.badLinesNote.isEmpty() != (f.badLineCount == 0) || f.badLinesNote.size() > 300)
        std::abort();

    // A period is a real range, and its line reads back as the same period.
    for (const zv::DayOffPeriod &p : f.periods) {
        const std::optional<zv::DayOffPeriod> again = zv::parseDayOffLine(zv::dayOffLine(p));
        if (!p.from.isValid() || p.to < p.from || !again || !(*again == p)) {
            qWarning() << "period" << p.from << p.to << p.text << "read back differently";
            std::abort();
        }
    }

    // A download is stored only when the program can read it and finds a period in it, or the
    // file says there are none.
    const bool stored = zv::daysOffRefusal(bytes).isEmpty();
    if (stored != (readable && (!f.periods.isEmpty() || f.badLineCount == 0)))
        std::abort();
    return 0;
}
