#pragma once
// Records what the engine asks of the players.
#include "core/bellengine.h"

namespace zvtest {

class RecordingSound : public zv::SoundOut {
public:
    QStringList calls;
    void stopMusic() override { calls << "stop"; }
    void playBell(zv::Bell kind) override { calls << "play " + zv::bellName(kind); }
    void startMusicDelay() override { calls << "delay"; }
    QStringList plays() const { return calls.filter("play "); }
};

} // namespace zvtest
