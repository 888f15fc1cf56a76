#pragma once
// The system's sound outputs, as Qt Multimedia lists them now.
#include <QString>

namespace zv {

// The output the bells sound through now, by soundOutputInUse; empty while there is none.
QString currentSoundOutput();

} // namespace zv
