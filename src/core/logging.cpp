#include "core/logging.h"

namespace zv {
// Warnings and above show by default; the rest when the admin asks for it.
Q_LOGGING_CATEGORY(lcEngine, "zv.engine", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDay, "zv.day", QtWarningMsg)
Q_LOGGING_CATEGORY(lcLink, "zv.link", QtWarningMsg)
Q_LOGGING_CATEGORY(lcServer, "zv.server", QtWarningMsg)
} // namespace zv
