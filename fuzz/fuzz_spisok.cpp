// spisok.ini.
#include "common.h"
#include "settings/spisok.h"

#include <cstdlib>

// Runs the spisok reader on arbitrary bytes and aborts when the names or texts it fills in break
// their limits.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    zv::SpisokFile f;
    zv::spisokFromLines(f, fuzzLines(data, size), QStringLiteral("spisok.ini"));
    if (f.names.size() > zv::kMaxSchemes)
        std::abort();
    // A name of exactly kMaxNameChars still passes.
    for (const QString &n : f.names)
        if (n.isEmpty() || n.size() > zv::kMaxNameChars)
            std::abort();
    if (f.texts.zakonch1.isEmpty() || f.texts.zakonch3.isEmpty())
        std::abort();
    return 0;
}
