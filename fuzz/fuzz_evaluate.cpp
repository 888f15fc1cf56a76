// The engine's decision for one second, on any bell table, weekday and time.
#include "common.h"
#include "core/tick.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    const int weekday = 1 + data[0] % 7;
    const int sec = ((data[1] << 16) | (data[2] << 8) | data[3]) % 86400;
    const bool firstTick = data[0] & 0x80;
    // The rest: the bell table's cells, one a line, row by row.
    const QStringList cells = fuzzLines(data + 4, size - 4);
    zv::BellTable bellTable;
    for (int i = 0; i < cells.size() && i < 10 * 14; ++i)
        bellTable.at(1 + i / 14, 1 + i % 14) = cells[i];
    const zv::SecondOutcome o = zv::evaluateSecond(bellTable, weekday, sec, {QStringLiteral("A"), QStringLiteral("B"),
                                                                    QStringLiteral("C"), 0}, firstTick);
    // A bell always comes with a text, and the break music only with a break.
    if (o.bell != zv::Bell::None && !o.text)
        std::abort();
    if (o.musicDelay && o.bell != zv::Bell::Break && !firstTick)
        std::abort();
    return 0;
}
