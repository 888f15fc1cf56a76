/*
 * Runs one hand-given signal as a small state machine and stands between the engine and the
 * players as a SoundOut. kind_ says whether a signal runs, and roundFile_ whether its sound is
 * playing or the pause is on. start() plays the first round, soundEnded() sets the time of the
 * next, and tick() plays it once that time has come; allClear() ends the cycle. Bells and break
 * music are passed on only while kind_ is empty.
 */
#include "day/alarmsignal.h"

#include "core/logging.h"
#include "core/soundchoice.h"
#include "day/schoolday.h"

namespace zv {

namespace {
const QString kWhere = QStringLiteral("тревога");
}

// clock_ is declared before timer_, so it takes its copy before the clock is moved into the timer.
AlarmSignal::AlarmSignal(SchoolDay &day, SecondTimer::Clock clock) : day_(day), clock_(clock), timer_(std::move(clock))
{
    connect(&timer_, &SecondTimer::timeout, this, &AlarmSignal::tick);
}

void AlarmSignal::start(AlarmKind kind)
{
    // Giving the running signal again changes nothing: its start time and its current round go on.
    if (kind_ == kind)
        return;
    const QDateTime now = clock_();
    const std::optional<AlarmKind> before = kind_;
    QString outcome = alarmCaption(kind) + QStringLiteral(": начата");
    if (before)
        outcome += QStringLiteral(" вместо «%1» (шла %2)").arg(alarmCaption(*before), alarmDuration(startedAt_.secsTo(now)));
    qCInfo(lcDay).noquote() << "signal given:" << alarmCaption(kind);
    day_.journal(now, QStringLiteral("тревога"), outcome);
    kind_ = kind;
    startedAt_ = now;
    // A signal that replaces another may report its own sound trouble once more.
    troubleTold_ = false;
    if (out_)
        out_->makeWayForSignal();
    playRound(now);
    timer_.setEnabled(true);
    setStripLine(alarmStripLine(kind, 0));
    // A replacement changes the kind but not running(), so listeners hear of it only through the
    // strip line.
    if (!before)
        emit runningChanged(true);
}

void AlarmSignal::allClear()
{
    if (!kind_)
        return;
    const QDateTime now = clock_();
    const QString caption = alarmCaption(*kind_);
    qCInfo(lcDay).noquote() << "all clear:" << caption;
    day_.journal(now, QStringLiteral("отбой"), caption + QStringLiteral(": длилась ") + alarmDuration(startedAt_.secsTo(now)));
    // The state is cleared before the all-clear is handed over, so soundEnded() ignores the end of
    // that sound and no new round is planned.
    kind_.reset();
    roundFile_.clear();
    timer_.setEnabled(false);
    const QString file = alarmSoundFile(day_.programDir(), allClearStem());
    const QString why = file.isEmpty() ? QStringLiteral("файл не найден") : unplayable(file);
    if (out_) {
        // The signal's sound gives way to the all-clear at once, or to silence without one.
        if (why.isEmpty())
            out_->playAlarm(file);
        else
            out_->stopAlarm();
    }
    if (!why.isEmpty())
        day_.tell({Problem::Kind::Notice,
                   QStringLiteral("Звук отбоя не прозвучал: %1/%2.* — %3").arg(alarmSoundDir(day_.programDir()), allClearStem(), why),
                   kWhere});
    // An empty line takes the signal's text off the strip.
    setStripLine({});
    emit runningChanged(false);
}

bool AlarmSignal::allowsHandBell()
{
    if (!kind_)
        return true;
    day_.tell({Problem::Kind::Notice,
               QStringLiteral("Звонок не подан: идёт сигнал «%1». Сначала дайте «Отбой».").arg(alarmCaption(*kind_)), kWhere});
    return false;
}

// Needs kind_ to be set. It leaves either a file in roundFile_, whose end soundEnded() waits for,
// or an empty roundFile_ and a time in nextRoundAt_, which tick() waits for; with neither, the
// rounds would stop.
void AlarmSignal::playRound(const QDateTime &now)
{
    const AlarmKindInfo &info = alarmInfo(*kind_);
    const QString stem = QString::fromLatin1(info.stem);
    const QString file = alarmSoundFile(day_.programDir(), stem);
    const QString why = file.isEmpty() ? QStringLiteral("файл не найден") : unplayable(file);
    if (!why.isEmpty()) {
        // Looked for again after the pause: the school may put the file back meanwhile.
        // The sound of a signal this one replaced stops.
        if (out_ && !roundFile_.isEmpty())
            out_->stopAlarm();
        roundFile_.clear();
        nextRoundAt_ = now.addSecs(info.pauseSeconds);
        // exchange returns the old value and sets the flag, so a missing file looked for in each
        // round is reported once for the signal.
        if (!std::exchange(troubleTold_, true))
            day_.tell({Problem::Kind::Message,
                       QStringLiteral("Сигнал «%1» не звучит: %2/%3.* — %4")
                           .arg(alarmCaption(*kind_), alarmSoundDir(day_.programDir()), stem, why),
                       kWhere});
        return;
    }
    roundFile_ = file;
    if (out_)
        out_->playAlarm(file);
}

void AlarmSignal::soundEnded(const QString &file, const QString &failure)
{
    // The all-clear's end, or that of a round another signal replaced, changes nothing.
    if (!kind_ || file != roundFile_)
        return;
    roundFile_.clear();
    // The pause counts from the end of the sound, not its start: with a pause of 5 s, a round
    // ending at 10:00:20 is followed by the next at 10:00:25.
    nextRoundAt_ = clock_().addSecs(alarmInfo(*kind_).pauseSeconds);
    if (!failure.isEmpty()) {
        qCWarning(lcDay).noquote() << "signal sound failed:" << file << "-" << failure;
        if (!std::exchange(troubleTold_, true))
            day_.tell({Problem::Kind::Message,
                       QStringLiteral("Сигнал «%1» не звучит: %2 — %3").arg(alarmCaption(*kind_), file, failure), kWhere});
    }
}

void AlarmSignal::tick(const QDateTime &now)
{
    if (!kind_)
        return;
    setStripLine(alarmStripLine(*kind_, startedAt_.secsTo(now)));
    // While a round plays roundFile_ is not empty, so a long sound is not started over by a
    // nextRoundAt_ already past.
    if (roundFile_.isEmpty() && now >= nextRoundAt_)
        playRound(now);
}

void AlarmSignal::stopMusic()
{
    if (sound_)
        sound_->stopMusic();
}

void AlarmSignal::playBell(Bell kind)
{
    if (kind_) {
        // Held, not rung late: the engine counts it as rung.
        qCInfo(lcDay).noquote() << "bell" << bellName(kind) << "held: a signal runs";
        // The journal gets whole seconds: a clock at 08:00:00.350 is written as 08:00:00.
        day_.journal(QDateTime::fromSecsSinceEpoch(clock_().toSecsSinceEpoch()), bellName(kind),
                     QStringLiteral("задержан: тревога"));
        return;
    }
    if (sound_)
        sound_->playBell(kind);
}

void AlarmSignal::startMusicDelay()
{
    if (!kind_ && sound_)
        sound_->startMusicDelay();
}

void AlarmSignal::setStripLine(const QString &line)
{
    // tick() sets the line each second; the signal goes out only when the text differs.
    if (line == stripLine_)
        return;
    stripLine_ = line;
    emit stripLineChanged(line);
}

} // namespace zv
