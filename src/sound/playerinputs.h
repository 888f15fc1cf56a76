#pragma once
// What the players read from the settings and the school day when they act.
#include "core/soundchoice.h"

#include <QString>
#include <functional>

namespace zv {

struct PlayerInputs {
    std::function<SoundChoice()> choice;
    std::function<bool()> announce;      // "Оповещение"
    std::function<bool()> musicOn;       // "Музыка во время перемены"
    std::function<int()> bellVolume;     // 0..1000
    std::function<int()> musicVolume;
    std::function<QString()> schemeCaption;   // the scheme in use, for the journal
    std::function<bool()> levelling;     // "Выравнивать громкость"; off when not given
};

} // namespace zv
