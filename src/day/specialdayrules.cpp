/*
 * Answers what a date rings from two layers: the entries read from the special-days file and one
 * choice bound to a single day. The choice lives both in memory and in its own file, and on its
 * day it wins; other dates fall through to the entries and the days off. Loading, choosing and
 * expiring keep the two copies of the choice in step.
 */
#include "day/specialdayrules.h"

#include "core/logging.h"
#include "core/textfile.h"

#include <QFile>

namespace zv {

QString SpecialDayRules::load(Source source, const QStringList &schemeNames)
{
    // The server's copy is named as the school knows it, not by where it is stored.
    const QString where = source == Source::Server
                              ? ProgramPaths::specialDaysFileName() + QStringLiteral(" на сервере")
                              : paths_.specialDaysFile(source);
    file_ = readSpecialDays(paths_.specialDaysFile(source), where);
    if (!file_.error.isEmpty())
        return file_.error;
    return specialDaysNote(file_, schemeNames, where);
}

QString SpecialDayRules::write(Source source, const QList<SpecialDay> &entries)
{
    // Leaves the entries in memory as they were; the new ones count after the next load().
    if (source != Source::Local)
        return QStringLiteral("Особые дни сервера меняются только на сервере.");
    return writeSpecialDays(paths_.specialDaysFile(source), entries);
}

void SpecialDayRules::loadChoice(const QDate &today)
{
    const ReadResult r = readAnsiLines(paths_.todayChoiceFile());
    choice_.reset();
    if (r.ok && !r.lines.isEmpty())
        if (const std::optional<SpecialDay> c = parseSpecialDayLine(r.lines.first()); c && c->from == today)
            choice_ = c;
    // A file that gave no choice for today, stale or unparsable, is deleted.
    if (!choice_ && r.exists)
        QFile::remove(paths_.todayChoiceFile());
    if (choice_)
        qCInfo(lcDay).noquote() << "today's choice kept:" << specialDayAction(*choice_);
}

std::optional<SpecialDay> SpecialDayRules::choice(const QDate &today) const
{
    if (choice_ && choice_->from == today)
        return choice_;
    return std::nullopt;
}

QString SpecialDayRules::choose(const SpecialDay &choice)
{
    // The file goes first: if writing fails, the earlier choice stays in force in memory.
    if (const QString err = writeAnsiLines(paths_.todayChoiceFile(), {specialDayLine(choice)}); !err.isEmpty())
        return err;
    choice_ = choice;
    return {};
}

bool SpecialDayRules::expire(const QDate &today)
{
    // With a choice for 3 March, a call on 4 March drops it and returns true; a second call
    // returns false.
    if (!choice_ || choice_->from == today)
        return false;
    qCInfo(lcDay).noquote() << "today's choice ended with its day:" << specialDayAction(*choice_);
    choice_.reset();
    QFile::remove(paths_.todayChoiceFile());
    return true;
}

DayRinging SpecialDayRules::ringingOn(const QDate &date, const QStringList &schemeNames,
                                      const QList<DayOffPeriod> &daysOff) const
{
    // A Usual choice also has a value here, so it overrides a special day listed in the file.
    if (const std::optional<SpecialDay> c = choice(date))
        return chosenRinging(*c, date);
    return zv::ringingOn(date, file_.entries, schemeNames, daysOff);
}

} // namespace zv
