// setting.ini.
#include "common.h"
#include "core/settingsfile.h"

#include <cstdlib>

// Parses arbitrary bytes as settings, then writes them back to check the volume range and the line
// count.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const zv::Settings s = zv::parseSettingLines(fuzzLines(data, size));
    if (s.bellVolume < 0 || s.bellVolume > 1000 || s.musicVolume < 0 || s.musicVolume > 1000)
        std::abort();
    // The count stays fixed however few lines came in.
    if (zv::settingLines(s).size() != zv::kSettingLines)
        std::abort();
    return 0;
}
