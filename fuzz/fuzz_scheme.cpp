// The scheme file reader: the editor table and the bell table derived from it.
#include "common.h"
#include "core/schedule.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList lines = fuzzLines(data, size);
    zv::BellTable bellTable;
    zv::bellTableFromLines(bellTable, lines);
    for (int c = 1; c <= 14; ++c)
        if (!bellTable.at(11, c).isEmpty())   // row 11 closes every day
            std::abort();
    const zv::SchemeTable schemeTable = zv::readSchemeText(lines).table;
    // What the editor writes, it reads back unchanged.
    if (!(zv::readSchemeText(zv::schemeTableLines(schemeTable)).table == schemeTable))
        std::abort();
    return 0;
}
