#pragma once
// One second of the engine: where the time falls in today's lessons, the strip text, the bell due.
#include "core/schedule.h"

#include <QString>
#include <optional>

namespace zv {

// A time of day in seconds, or -1 for an empty cell or one that is no valid "H:MM".
int timeSeconds(const QString &hm);
QString minutesWord(int s);

enum class Bell { None, Begin, Break, End };
// The sound kind of a bell: "begin", "peremena", "end".
QString bellKind(Bell b);

struct TickTexts {
    QString caption;         // name of the scheme in use: the strip's first line
    QString afterLessons;    // after the last lesson
    QString beforeLessons;   // before the first lesson
    int zeroLesson = 0;
};

struct SecondOutcome {
    std::optional<QString> text;   // the strip text written in this second (the strip is brought back)
    Bell bell = Bell::None;        // the bell due in this second
    bool stopMusic = false;
    bool musicDelay = false;       // start the break-music delay
    bool rotate = false;           // the day's lessons are over: next scheme when played in turn
};

// The tick's decision for the second `sec` (seconds since midnight) of weekday `weekday`.
SecondOutcome evaluateSecond(const BellTable &bellTable, int weekday, int sec, const TickTexts &texts, bool firstTick);

} // namespace zv
