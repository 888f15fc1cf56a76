#pragma once
// The players' log, "zv.sound": why a bell sounded or not, for whoever looks after the computer.
// Debug lines (the preparing and warming of the bell player) are off unless
// QT_LOGGING_RULES="zv.sound.debug=true".
#include <QLoggingCategory>

namespace zv {

Q_DECLARE_LOGGING_CATEGORY(lcSound)

} // namespace zv
