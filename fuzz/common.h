#pragma once
// Turns fuzz input into the lines a reader gets from a file: Windows-1251, CR LF or LF.
#include "core/textfile.h"

#include <cstddef>
#include <cstdint>

inline QStringList fuzzLines(const uint8_t *data, size_t size)
{
    return zv::splitLines(zv::fromAnsi(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))));
}
