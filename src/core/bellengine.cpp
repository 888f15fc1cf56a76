#include "core/bellengine.h"

#include "core/logging.h"

namespace zv {

TickReport BellEngine::tick(const QDateTime &nowIn, const EngineOptions &options)
{
    TickReport report;
    if (!s_.inUse)
        return report;

    // Cut to whole seconds through the instant: setting the wall time again could pick the other
    // occurrence of a repeated autumn hour.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(nowIn.toSecsSinceEpoch());

    // Seconds a late timer skipped are evaluated for their bells before the current one.
    QDateTime from = now;
    if (last_.isValid() && last_ < now && last_.secsTo(now) <= kCatchUpSeconds)
        from = last_.addSecs(1);
    else if (last_.isValid() && last_.secsTo(now) > kCatchUpSeconds)
        qCWarning(lcEngine) << "the clock jumped" << last_.secsTo(now) << "s ahead: the bells of the gap stay silent";
    if (from < now)
        qCInfo(lcEngine) << "catching up" << from.secsTo(now) << "s a late timer skipped";
    last_ = now;

    for (QDateTime t = from; t <= now; t = t.addSecs(1)) {
        const DayPlan plan = planOn(t.date());
        const SecondOutcome o = evaluate(plan, t, firstTick_);
        if (dayKindTold_ != t.date()) {
            dayKindTold_ = t.date();
            tellDayKind(plan.ringing, report);
        }
        if (t == now)
            report.text = o.text;
        act(o, t, options, plan.ringing.kind == DayKind::Quiet, report);
    }
    firstTick_ = false;
    report.upcoming = upcomingAfter(now);
    return report;
}

std::optional<UpcomingBell> BellEngine::upcomingAfter(const QDateTime &second, int seconds) const
{
    // Through the instant, as the tick counts seconds: the skipped spring hour never comes, and a
    // bell of the repeated autumn hour already rung on its first pass will not ring again.
    for (int k = 1; k <= seconds; ++k) {
        const QDateTime t = second.addSecs(k);
        const DayPlan plan = planOn(t.date());
        // Nothing sounds on these days: nothing to prepare, no music to fade.
        if (plan.ringing.kind == DayKind::NoBells || plan.ringing.kind == DayKind::Quiet)
            continue;
        const SecondOutcome o = evaluate(plan, t, false);
        if (o.bell != Bell::None && !rung_.contains(firstOccurrence(t)))
            return UpcomingBell{o.bell, t};
    }
    return std::nullopt;
}

DayPlan BellEngine::planOn(const QDate &date) const
{
    for (const DayPlan &p : s_.dayPlans)
        if (p.date == date)
            return p;
    return {date, ringingOn(date, {}, {}, s_.daysOff), {}};
}

SecondOutcome BellEngine::evaluate(const DayPlan &plan, const QDateTime &t, bool firstTick) const
{
    const DayRinging &day = plan.ringing;
    const QString caption = dayCaption(day, s_.caption, t.date());
    SecondOutcome o;
    if (day.kind == DayKind::NoBells) {
        // No bell, no break music, no turn of the scheme: only the strip says why.
        o.text = caption + QStringLiteral("\r\n") + dayOffStripLine({t.date(), t.date(), day.text});
        return o;
    }
    const QString tomorrow = tomorrowLine(planOn(t.date().addDays(1)).ringing);
    const TickTexts texts{caption, tomorrow.isEmpty() ? s_.listTexts.afterLessons : tomorrow,
                          s_.listTexts.beforeLessons, s_.zeroLesson};
    o = evaluateSecond(day.kind == DayKind::Scheme ? plan.bellTable : s_.bellTable, day.weekday,
                       t.time().msecsSinceStartOfDay() / 1000, texts, firstTick);
    // A quiet day has no break music either.
    if (day.kind == DayKind::Quiet)
        o.musicDelay = false;
    return o;
}

void BellEngine::tellDayKind(const DayRinging &day, TickReport &report)
{
    if (day.origin == DayOrigin::DaysOffFile) {
        qCInfo(lcEngine) << "no bells today:" << day.text;
        report.silentDay = QStringLiteral("звонков нет: ")
                           + (day.text.isEmpty() ? QStringLiteral("день без звонков") : day.text)
                           + QStringLiteral(" (kanikuly.ini)");
    } else if (day.origin != DayOrigin::Week) {
        qCInfo(lcEngine).noquote() << "special day:" << dayKindText(day);
        report.specialDay = dayKindText(day);
    }
}

void BellEngine::act(const SecondOutcome &o, const QDateTime &second, const EngineOptions &options, bool quiet,
                     TickReport &report)
{
    if (o.bell != Bell::None) {
        const qint64 key = firstOccurrence(second);
        if (rung_.contains(key))
            return;
        // Forget bells far from now in either direction, so the set stays small.
        for (auto it = rung_.begin(); it != rung_.end();)
            it = qAbs(*it - key) > 2 * 86400 ? rung_.erase(it) : std::next(it);
        rung_.insert(key);
    }
    if (o.stopMusic && sound_)
        sound_->stopMusic();
    if (o.bell != Bell::None)
        qCInfo(lcEngine).noquote() << "bell" << bellName(o.bell) << "at" << second.toString(Qt::ISODate)
                                   << (!options.announce ? "not announced" : quiet ? "silent: a quiet day" : "rung");
    if (o.bell != Bell::None && options.announce && quiet)
        report.quietBells << UpcomingBell{o.bell, second};
    else if (o.bell != Bell::None && options.announce && sound_)
        sound_->playBell(o.bell);
    if (o.musicDelay && sound_)
        sound_->startMusicDelay();
    if (o.rotate && options.inTurn) {
        qCInfo(lcEngine) << "the lessons are over: the next scheme of the list";
        if (const QString err = turnScheme_ ? turnScheme_() : QString(); !err.isEmpty())
            report.errors << err;
    }
}

qint64 BellEngine::firstOccurrence(const QDateTime &second)
{
    const qint64 at = second.toSecsSinceEpoch();
    const QTimeZone zone = second.timeZone();
    if (!zone.isValid() || !zone.hasTransitions())
        return at;
    // After the clocks went back by `back` seconds, the wall times of the first `back` seconds
    // were already shown once, `back` seconds earlier.
    const QTimeZone::OffsetData last = zone.previousTransition(second.addSecs(1));
    if (!last.atUtc.isValid())
        return at;
    const qint64 change = last.atUtc.toSecsSinceEpoch();
    const int back = zone.offsetFromUtc(last.atUtc.addSecs(-1)) - last.offsetFromUtc;
    if (back > 0 && at >= change && at < change + back)
        return at - back;
    return at;
}

SecondTimer::SecondTimer(Clock clock, QObject *parent) : QObject(parent), clock_(std::move(clock))
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &SecondTimer::fire);
}

void SecondTimer::setEnabled(bool on)
{
    enabled_ = on;
    if (on)
        arm();
    else
        timer_.stop();
}

int SecondTimer::msecsToNextSecond(const QDateTime &now)
{
    // A few milliseconds past the boundary, so the tick reads the new second.
    return 1000 - now.time().msec() + 5;
}

void SecondTimer::arm()
{
    timer_.start(msecsToNextSecond(clock_()));
}

void SecondTimer::fire()
{
    if (!enabled_)
        return;
    arm();
    emit timeout(clock_());
}

} // namespace zv
