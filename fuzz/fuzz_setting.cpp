// setting.ini.
#include "common.h"
#include "settings/settingsfile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const zv::Settings s = zv::parseSettingLines(fuzzLines(data, size));
    if (s.volume1 < 0 || s.volume1 > 1000 || s.volume2 < 0 || s.volume2 > 1000)
        std::abort();
    if (zv::settingLines(s).size() != zv::kSettingLines)
        std::abort();
    return 0;
}
