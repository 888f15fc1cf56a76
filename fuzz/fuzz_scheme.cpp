// The scheme file reader: the bell table and the editor table.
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
    zv::SchemeTable schemeTable;
    zv::schemeTableFromLines(schemeTable, lines);
    // What the editor writes, it reads back unchanged.
    zv::SchemeTable again;
    zv::schemeTableFromLines(again, zv::schemeTableLines(schemeTable));
    if (!(again == schemeTable))
        std::abort();
    return 0;
}
