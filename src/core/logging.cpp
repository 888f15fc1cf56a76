#include "core/logging.h"

namespace zv {
// Warnings and above show by default, and each bell's fate; the rest when the admin asks for it.
Q_LOGGING_CATEGORY(lcEngine, "zv.engine", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDay, "zv.day", QtWarningMsg)
Q_LOGGING_CATEGORY(lcLink, "zv.link", QtWarningMsg)
Q_LOGGING_CATEGORY(lcServer, "zv.server", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSound, "zv.sound", QtInfoMsg)
} // namespace zv
