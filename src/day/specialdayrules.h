#pragma once
// The special days of the source in use (osobye.ini) and today's choice from the tray, kept in
// segodnya.ini beside setting.ini so a restart keeps it until midnight.
#include "core/programpaths.h"
#include "core/specialdays.h"

#include <optional>

namespace zv {

class SpecialDayRules {
public:
    explicit SpecialDayRules(const QString &programDir) : paths_(programDir) {}

    // Reads osobye.ini of `source`. Returns what to tell about it (it could not be read, lines
    // were skipped), or empty.
    QString load(Source source, const QStringList &schemeNames);
    const QList<SpecialDay> &entries() const { return file_.entries; }
    // Writes osobye.ini of the local source, to be loaded again. Returns why not, or empty.
    QString write(Source source, const QList<SpecialDay> &entries);

    // Reads today's choice; one made on another day is dropped with its file.
    void loadChoice(const QDate &today);
    std::optional<SpecialDay> choice(const QDate &today) const;
    // A choice for its day (`from`), written atomically; DayKind::Usual is "Как обычно".
    QString choose(const SpecialDay &choice);
    // Drops a choice made before `today`, with its file; true when there was one.
    bool expire(const QDate &today);

    // What `date` rings: today's choice, else the files of the source.
    DayRinging ringingOn(const QDate &date, const QStringList &schemeNames, const QList<DayOffPeriod> &daysOff) const;

private:
    ProgramPaths paths_;
    SpecialDaysFile file_;
    std::optional<SpecialDay> choice_;
};

} // namespace zv
