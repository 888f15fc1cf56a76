#pragma once
// Records what the engine asks of the players.
#include "core/alarm.h"
#include "core/bellengine.h"

#include <QFileInfo>

namespace zvtest {

class RecordingSound : public zv::SoundOut {
public:
    QStringList calls;
    void stopMusic() override { calls << "stop"; }
    void playBell(zv::Bell kind) override { calls << "play " + zv::bellName(kind); }
    void startMusicDelay() override { calls << "delay"; }
    QStringList plays() const { return calls.filter("play "); }
};

// Records what the school day asks of the signals' player: "signal <file name>", "signal stop",
// "make way".
class RecordingAlarm : public zv::AlarmOut {
public:
    QStringList calls;
    void playAlarm(const QString &file) override { calls << "signal " + QFileInfo(file).fileName(); }
    void stopAlarm() override { calls << "signal stop"; }
    void makeWayForSignal() override { calls << "make way"; }
};

} // namespace zvtest
