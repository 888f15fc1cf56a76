// The scheme file reader: the bell table and the editor table.
#include "common.h"
#include "engine/schedule.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList lines = fuzzLines(data, size);
    zv::Zvon zvon;
    zv::zvonFromLines(zvon, lines);
    for (int c = 1; c <= 14; ++c)
        if (!zvon.at(11, c).isEmpty())   // row 11 closes every day
            std::abort();
    zv::Shema shema;
    zv::shemaFromLines(shema, lines);
    // What the editor writes, it reads back unchanged.
    zv::Shema again;
    zv::shemaFromLines(again, zv::shemaLines(shema));
    if (!(again == shema))
        std::abort();
    return 0;
}
