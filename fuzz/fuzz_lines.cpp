// The Windows-1251 line reader.
#include "common.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList lines = fuzzLines(data, size);
    for (const QString &l : lines)
        if (l.contains(QLatin1Char('\n')))
            std::abort();
    // Every Windows-1251 byte decodes to a character that encodes back to itself.
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (zv::toAnsi(zv::fromAnsi(bytes)) != bytes)
        std::abort();
    return 0;
}
