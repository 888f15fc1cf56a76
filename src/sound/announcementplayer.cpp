/*
 * Plays queued announcements one after another through a single player, moving step_ from Waiting
 * through Ducking and Chime to Speech. play() sets the chain going when it is idle; from there
 * timers and the player's own signals carry it on, and finish() leads back to next() until the
 * queue is empty. A bell can break in through giveWay(), which puts an announcement back at the
 * head of the queue. starting_ and stopWanted_ hold back any stop or new file while the player is
 * still starting.
 */
#include "sound/announcementplayer.h"

#include "core/logging.h"
#include "core/programpaths.h"
#include "core/soundchoice.h"
#include "sound/bellplayer.h"
#include "sound/soundoutputs.h"

namespace zv {

AnnouncementPlayer::AnnouncementPlayer(const QString &programDir, SecondTimer::Clock clock, const BellPlayer &bells,
                                       SoundOutputWatch &output, QObject *parent)
    : QObject(parent), programDir_(programDir), clock_(std::move(clock)), bells_(bells), journal_(programDir),
      player_(QStringLiteral("announcement"), BellPlayer::kStallMs)
{
    // checkBells() starts this timer again each time it has to wait, so the polling ends by itself
    // once an announcement goes ahead.
    bellCheck_.setSingleShot(true);
    bellCheck_.setInterval(kBellCheckMs);
    connect(&bellCheck_, &QTimer::timeout, this, &AnnouncementPlayer::checkBells);
    duck_.setSingleShot(true);
    duck_.setInterval(kDuckMs);
    connect(&duck_, &QTimer::timeout, this, &AnnouncementPlayer::playChime);
    connect(&player_, &SelfHealingPlayer::mediaStatusChanged, this, &AnnouncementPlayer::onStatusChanged);
    connect(&player_, &SelfHealingPlayer::positionChanged, this, [this](qint64 position) {
        // A position above zero proves that the start is over, so a stop that waited for it can go
        // ahead.
        if (position > 0)
            settle();
    });
    connect(&player_, &SelfHealingPlayer::failed, this, &AnnouncementPlayer::onFailed);
    connect(&output, &SoundOutputWatch::defaultDevice, this, [this](const QAudioDevice &device) {
        if (!starting_)
            player_.followDevice(device);
    });
}

void AnnouncementPlayer::play(const AnnouncementSound &sound)
{
    queue_ << sound;
    // In any other step the chain is already running and reaches the new entry in its turn.
    if (step_ == Step::Idle)
        next();
}

void AnnouncementPlayer::next()
{
    if (queue_.isEmpty()) {
        step_ = Step::Idle;
        // Music comes back up only if it was lowered: a preview played alone emits no ducking at
        // all, and between two queued announcements the music stays down.
        if (std::exchange(ducked_, false))
            emit ducking(false);
        return;
    }
    step_ = Step::Waiting;
    checkBells();
}

void AnnouncementPlayer::checkBells()
{
    // The call queued by settle() can arrive after the timer has already moved things on; taking
    // another entry then would overwrite current_.
    if (step_ != Step::Waiting)
        return;
    // Never over a bell, and never into a player still busy with what it was told before.
    if (bells_.sounding() || starting_ || stopWanted_) {
        bellCheck_.start();
        return;
    }
    current_ = queue_.takeFirst();
    if (current_.preview) {
        playFile(current_.file, Step::Speech);
        return;
    }
    // The music is down already after the announcement before.
    if (std::exchange(ducked_, true)) {
        playChime();
        return;
    }
    // The chime waits kDuckMs for the music to go down. If a bell interrupts here, ducked_ stays
    // true and the next try goes straight to the chime.
    step_ = Step::Ducking;
    emit ducking(true);
    duck_.start();
}

void AnnouncementPlayer::playChime()
{
    const QString chime = ProgramPaths(programDir_).chimeFile();
    if (unplayable(chime).isEmpty())
        playFile(chime, Step::Chime);
    else
        playFile(current_.file, Step::Speech);
}

void AnnouncementPlayer::playFile(const QString &file, Step step)
{
    step_ = step;
    // A non-empty answer is the reason the file cannot play. A bad chime costs only the chime; the
    // nested call passes Step::Speech, so it cannot repeat itself.
    if (const QString why = unplayable(file); !why.isEmpty()) {
        if (step == Step::Chime) {
            playFile(current_.file, Step::Speech);
            return;
        }
        fail(why);
        return;
    }
    player_.setMuted(false);
    player_.setVolume(in_.bellVolume ? in_.bellVolume() : 1000);
    player_.setFile(file);
    player_.play();
    starting_ = true;
    qCInfo(lcSound).noquote() << (step == Step::Chime ? "announcement chime" : "announcement") << file;
    emit playing(file);
}

bool AnnouncementPlayer::settle()
{
    // The first exchange clears starting_ on any report; stopWanted_ is consumed only when that
    // report ended a start.
    if (!std::exchange(starting_, false) || !std::exchange(stopWanted_, false))
        return false;
    // Queued because settle() runs inside the player's own signal.
    QMetaObject::invokeMethod(this, [this] {
        player_.stop();
        player_.closeLater();
        QMetaObject::invokeMethod(this, &AnnouncementPlayer::checkBells, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
    return true;
}

void AnnouncementPlayer::stopPlayer()
{
    // Stopping a player that has not started yet could hang the program inside GStreamer: it stops
    // once it has started.
    if (starting_) {
        // Until settle() or onFailed() clears this, checkBells() gives the player nothing new.
        stopWanted_ = true;
        return;
    }
    player_.stop();
    player_.closeLater();
}

void AnnouncementPlayer::onStatusChanged(QMediaPlayer::MediaStatus status)
{
    // settle() stands before the step check because the end of an unwanted file must still clear
    // starting_, even when step_ is already Waiting.
    if (status != QMediaPlayer::EndOfMedia || settle() || (step_ != Step::Chime && step_ != Step::Speech))
        return;
    if (step_ == Step::Chime) {
        // Not from inside the player's own report: the next file is opened afterwards.
        step_ = Step::Speech;
        QMetaObject::invokeMethod(this, [this] { playFile(current_.file, Step::Speech); }, Qt::QueuedConnection);
        return;
    }
    player_.closeLater();
    emit ended(current_.file);
    finish(QStringLiteral("прозвучало"));
}

void AnnouncementPlayer::onFailed(const QString &why)
{
    // A fresh player stands in its place.
    starting_ = stopWanted_ = false;
    if (step_ == Step::Chime) {
        qCWarning(lcSound).noquote() << "the announcement chime did not play:" << why;
        playFile(current_.file, Step::Speech);
    } else if (step_ == Step::Speech) {
        fail(why);
    }
}

// Needs current_ still filled, as finish() empties it. A failed preview is logged and shown too,
// but leaves no journal line.
void AnnouncementPlayer::fail(const QString &why)
{
    qCWarning(lcSound).noquote() << "announcement did not play:" << current_.file << "-" << why;
    emit problem(QStringLiteral("Объявление не прозвучало: %1\n%2").arg(current_.caption, why));
    finish(QStringLiteral("не прозвучало: ") + why);
}

void AnnouncementPlayer::finish(const QString &outcome)
{
    journal(outcome);
    current_ = {};
    next();
}

void AnnouncementPlayer::giveWay()
{
    duck_.stop();
    if (step_ != Step::Ducking && step_ != Step::Chime && step_ != Step::Speech)
        return;
    // While ducking, the player has not yet been given this announcement, so there is nothing to
    // stop.
    if (step_ != Step::Ducking)
        stopPlayer();
    qCInfo(lcSound).noquote() << "announcement gives way to a bell:" << current_.file;
    // It plays again from its start once the bell is over; a preview is simply over.
    if (!current_.preview) {
        journal(QStringLiteral("прервано звонком, прозвучит после него"));
        // With A playing and B queued, the queue becomes A, B, so the order is kept.
        queue_.prepend(current_);
    }
    current_ = {};
    step_ = Step::Waiting;
    bellCheck_.start();
}

void AnnouncementPlayer::stop(const QString &why)
{
    // Emptied first, so that next() below finds nothing, goes idle and lets the music back up.
    queue_.clear();
    bellCheck_.stop();
    duck_.stop();
    if (step_ == Step::Chime || step_ == Step::Speech) {
        stopPlayer();
        journal(why);
    }
    current_ = {};
    next();
}

void AnnouncementPlayer::journal(const QString &outcome)
{
    if (current_.preview || current_.file.isEmpty())
        return;
    const QString err = journal_.append({clock_(), in_.schemeCaption ? in_.schemeCaption() : QString(),
                                         QStringLiteral("объявление"), current_.file, outcome + QStringLiteral(": ") + current_.caption});
    if (!err.isEmpty())
        qCWarning(lcSound).noquote() << "journal:" << err;
}

} // namespace zv
