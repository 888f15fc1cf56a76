#pragma once
// One second of the engine: where the time falls in today's lessons, the strip text, the bell due.
#include "core/schedule.h"

#include <QString>
#include <array>
#include <optional>

namespace zv {

// A time of day in seconds, or -1 for an empty cell or one that is no valid "H:MM".
int timeSeconds(const QString &hm);
QString minutesWord(int s);

// A bell: the lesson's start, the break, the end of lessons; None in a second without one.
enum class Bell { None, Begin, Break, End };
// The three bells, in the order of their controls and of setting.ini's lines.
constexpr std::array<Bell, 3> kBells{Bell::Begin, Bell::Break, Bell::End};
// A bell as the sound folders and the journal spell it: "begin", "peremena", "end"; empty for None.
QString bellName(Bell b);
// Its place in kBells, or -1 for None.
inline int bellIndex(Bell b) { return b == Bell::None ? -1 : int(b) - 1; }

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
