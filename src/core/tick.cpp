#include "core/tick.h"

namespace zv {

namespace {
// A field of one or two (max) ASCII digits, blanks around it already removed.
int digits(QStringView f, qsizetype minSize)
{
    if (f.size() < minSize || f.size() > 2)
        return -1;
    int v = 0;
    for (QChar c : f) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}
} // namespace

int timeSeconds(const QString &hm)
{
    const qsizetype p = hm.indexOf(QLatin1Char(':'));
    if (p < 0)
        return -1;
    // Blanks around either number are ignored alike: "8 :00", "8:00 " and " 8:00" are 8:00.
    const int hour = digits(QStringView(hm).first(p).trimmed(), 1);
    const int minute = digits(QStringView(hm).sliced(p + 1).trimmed(), 2);
    if (hour < 0 || minute < 0 || hour > 23 || minute > 59)
        return -1;
    return hour * 3600 + minute * 60;
}

QString minutesWord(int)
{
    return QStringLiteral(" мин. ");
}

QString bellName(Bell b)
{
    switch (b) {
    case Bell::Begin: return QStringLiteral("begin");
    case Bell::Break: return QStringLiteral("peremena");
    case Bell::End: return QStringLiteral("end");
    case Bell::None: break;
    }
    return {};
}

namespace {
// Whole minutes left, never shown as 0.
int minutesLeft(int seconds)
{
    const int m = seconds / 60;
    return m == 0 ? 1 : m;
}

// Comparing times as HMMSS integers orders valid times exactly as
// seconds do; an empty or invalid time counts as 0 there.
int asNumber(int seconds) { return seconds < 0 ? 0 : seconds; }
} // namespace

SecondOutcome evaluateSecond(const BellTable &bellTable, int weekday, int sec, const TickTexts &texts, bool firstTick)
{
    SecondOutcome out;
    const auto start = [&](int row) { return timeSeconds(bellTable.start(row, weekday)); };
    const auto end = [&](int row) { return timeSeconds(bellTable.end(row, weekday)); };
    const QString head = texts.caption + QStringLiteral("\r\n");

    // The day's last lesson: the row before the first empty start from row 2 on (row 11 is empty);
    // a cell that is no valid time counts as empty.
    int n = 10;
    for (int i = 2; i <= 11; ++i) {
        if (start(i) < 0) {
            n = i - 1;
            break;
        }
    }

    // After the last lesson; the end-of-lessons bell comes one second after its end.
    const int lastEnd = end(n);
    if (sec > asNumber(lastEnd)) {
        out.text = head + texts.afterLessons;
        if (lastEnd >= 0 && sec == lastEnd + 1) {
            out.bell = Bell::End;
            out.stopMusic = true;
            out.rotate = true;
        }
    }

    // Before the first lesson.
    if (sec < asNumber(start(1))) {
        out.text = head + texts.beforeLessons;
        return out;
    }

    // The lesson in progress, or the lesson after the current break: the first match wins.
    int lessonRow = 0, inBreak = 0, secondsLeft = 0;
    for (int i = 1; i <= 10 && lessonRow == 0; ++i) {
        const int e = end(i);
        if (e >= 0 && e > sec) {
            lessonRow = i;
            inBreak = 0;
            secondsLeft = e - sec;
        } else if (i < 10) {
            const int s = start(i + 1);
            if (s >= 0 && s > sec) {
                lessonRow = i + 1;
                inBreak = 1;
                secondsLeft = s - sec;
            }
        }
    }
    if (lessonRow == 0)
        return out;

    const int m = minutesLeft(secondsLeft);
    const QString number = QString::number(lessonRow - texts.zeroLesson);
    if (inBreak == 0) {
        out.text = head + QStringLiteral("Идет ") + number + QStringLiteral(" урок. До конца ") + QString::number(m)
                   + minutesWord(m) + QStringLiteral("в ") + bellTable.end(lessonRow, weekday);
        if (start(lessonRow) >= 0 && start(lessonRow) == sec) {
            out.bell = Bell::Begin;
            out.stopMusic = true;
        }
    } else {
        out.text = head + QStringLiteral("Перемена. ") + number + QStringLiteral(" урок через ") + QString::number(m)
                   + minutesWord(m) + QStringLiteral("в ") + bellTable.start(lessonRow, weekday);
        const int prevEnd = end(lessonRow - 1);
        if (prevEnd >= 0 && (prevEnd == sec || firstTick)) {
            out.stopMusic = true;
            out.musicDelay = true;
            // A start inside a break rings nothing; a first tick on the bell's own second (the
            // program started just before it) rings it, as the lesson bells do.
            if (prevEnd == sec)
                out.bell = Bell::Break;
        }
    }
    return out;
}

} // namespace zv
