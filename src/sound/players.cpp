#include "sound/players.h"

#include "core/programpaths.h"
#include "core/soundchoice.h"
#include "core/voicefiles.h"

#include <QCoreApplication>

namespace zv {

Players::Players(const QString &programDir, SecondTimer::Clock clock, QObject *parent)
    : QObject(parent), bells_(programDir, clock, output_), music_(bells_, clock, output_),
      announcer_(programDir, clock, bells_, output_), alarm_(output_)
{
    connect(&announcer_, &AnnouncementPlayer::ducking, &music_, &BreakMusic::duck);
    connect(&announcer_, &AnnouncementPlayer::problem, this, &Players::report);
    connect(&alarm_, &AlarmPlayer::ended, this, &Players::alarmEnded);
    connect(&bells_, &BellPlayer::bellStarted, this, &Players::bellStarted);
    connect(&bells_, &BellPlayer::warmedUp, this, &Players::warmedUp);
    connect(&bells_, &BellPlayer::bellFailed, this, &Players::bellFailed);
    connect(&bells_, &BellPlayer::bellPlaying, this, &Players::bellPlaying);
    connect(&bells_, &BellPlayer::bellEnded, this, &Players::bellEnded);
    connect(&bells_, &BellPlayer::startingEarly, &music_, &BreakMusic::stop);
    connect(&bells_, &BellPlayer::problem, this, &Players::report);
    connect(&music_, &BreakMusic::musicPlaying, this, &Players::musicPlaying);
    connect(&music_, &BreakMusic::musicFadingIn, this, &Players::musicFadingIn);
    connect(&music_, &BreakMusic::problem, this, &Players::report);
    connect(&output_, &SoundOutputWatch::outputChanged, this, &Players::soundOutputChanged);
    // The break music: every file under music/.
    buildPlaylist(listFilesUnder(ProgramPaths(programDir).musicDir(), programDir, [] { QCoreApplication::processEvents(); }));
}

Players::~Players() = default;

void Players::setInputs(PlayerInputs inputs)
{
    in_ = std::move(inputs);
    bells_.setInputs(in_);
    music_.setInputs(in_);
    announcer_.setInputs(in_);
    alarm_.setInputs(in_);
}

void Players::makeWayForSignal()
{
    music_.stopBreak();
    bells_.unprepare();
    // No announcement over a signal: one that plays is cut, those waiting are dropped.
    announcer_.stop(QStringLiteral("прервано тревогой"));
}

void Players::ringByHand(Bell kind)
{
    if (bellIndex(kind) < 0 || !in_.choice)
        return;
    music_.stopBreak();
    announcer_.giveWay();
    bells_.ringByHand(kind);
}

void Players::stopSound()
{
    music_.stopBreak();
    bells_.stop();
    announcer_.stop();
    emit soundStopped();
}

void Players::lookAhead(const std::optional<UpcomingBell> &bell)
{
    if (!bell)
        return;
    // The break music fades out before it, whether or not the bell sounds.
    music_.setNextBell(bell->due);
    if (in_.announce && in_.announce() && in_.choice) {
        bells_.prepare(bell->kind, bell->due);
        // An announcement gives way to a bell that sounds.
        announcer_.giveWay();
    }
}

void Players::report(const QString &text)
{
    if (error_)
        error_(text);
}

} // namespace zv
