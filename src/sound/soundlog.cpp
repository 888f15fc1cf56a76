/*
 * Defines the players' log category, silent below info level by default.
 */
#include "sound/soundlog.h"

namespace zv {

Q_LOGGING_CATEGORY(lcSound, "zv.sound", QtInfoMsg)

} // namespace zv
