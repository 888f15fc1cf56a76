#include "sound/players.h"

#include "core/programpaths.h"
#include "core/soundchoice.h"
#include "core/voicefiles.h"

#include <QCoreApplication>

namespace zv {

Players::Players(const QString &programDir, SecondTimer::Clock clock, QObject *parent)
    : QObject(parent), bells_(programDir, clock, output_), music_(bells_, clock, output_),
      announcer_(programDir, clock, bells_, output_), alarm_(output_), levelling_(programDir), clock_(clock)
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

    bells_.setLevelling(&levelling_);
    music_.setLevelling(&levelling_);
    // The warm-up measures the bells' onset: the decoder must not skew it.
    levelling_.setPaused(true);
    // A bell that cut the warm-up short is starting now: measuring waits a while longer.
    connect(&bells_, &BellPlayer::warmedUp, this, [this] {
        levelling_.holdFor(kLevellingHoldAfterMs);
        levelling_.setPaused(false);
    });
    // Files are measured only while the bells and the music rest (during the lessons), and a bell
    // given meanwhile (by hand) stops the one being measured.
    levelling_.setMayMeasure([this] {
        return !bells_.warming() && bells_.player()->playbackState() == QMediaPlayer::StoppedState
            && music_.player()->playbackState() == QMediaPlayer::StoppedState;
    });
    connect(&bells_, &BellPlayer::bellPlaying, this, [this] { levelling_.holdFor(kLevellingHoldAfterMs); });
    levelling_.measure(music_.playlist().tracks);
}

Players::~Players() = default;

void Players::setInputs(PlayerInputs inputs)
{
    in_ = std::move(inputs);
    bells_.setInputs(in_);
    music_.setInputs(in_);
    announcer_.setInputs(in_);
    alarm_.setInputs(in_);
    measureSounds();
}

void Players::makeWayForSignal()
{
    music_.stopBreak();
    bells_.unprepare();
    // No announcement over a signal: one that plays is cut, those waiting are dropped.
    announcer_.stop(QStringLiteral("прервано тревогой"));
}

void Players::measureSounds()
{
    if (!in_.choice)
        return;
    const SoundChoice c = in_.choice();
    QStringList files;
    for (const Bell kind : kBells) {
        files << ProgramPaths(c.programDir).bellFile(bellName(kind));
        files << c.kinds[bellIndex(kind)].voices;
    }
    levelling_.measure(files, true);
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
    // Measuring gives the bell the processor, from now until it has sounded.
    levelling_.holdFor(int(qBound(qint64(0), clock_().msecsTo(bell->due), qint64(60000))) + kLevellingHoldAfterMs);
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
