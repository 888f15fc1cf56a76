// spisok.ini.
#include "common.h"
#include "core/schemelist.h"

#include <cstdlib>

// Feeds arbitrary bytes to the scheme list reader and aborts, which the fuzzer records as a crash,
// when the result breaks a limit.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    zv::SchemeListFile f;
    zv::schemeListFromLines(f, fuzzLines(data, size), QStringLiteral("spisok.ini"));
    if (f.names.size() > zv::kMaxSchemes)
        std::abort();
    for (const QString &n : f.names)
        if (n.isEmpty() || n.size() > zv::kMaxNameChars)
            std::abort();
    // Must hold even for empty input.
    if (f.texts.afterLessons.isEmpty() || f.texts.beforeLessons.isEmpty())
        std::abort();
    return 0;
}
