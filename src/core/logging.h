#pragma once
// The program's log, one category an area, so a school's admin can see why with
// QT_LOGGING_RULES, e.g. "zv.*.debug=true" or "zv.link.info=true". Warnings show by default, and
// for the sound also what became of each bell. Nothing secret is logged.
#include <QLoggingCategory>

namespace zv {
Q_DECLARE_LOGGING_CATEGORY(lcEngine)   // zv.engine: the bells of each second
Q_DECLARE_LOGGING_CATEGORY(lcDay)      // zv.day: the options, the source, the scheme in use, problems
Q_DECLARE_LOGGING_CATEGORY(lcLink)     // zv.link: the classroom's exchanges with the school server
Q_DECLARE_LOGGING_CATEGORY(lcServer)   // zv.server: the school server program
Q_DECLARE_LOGGING_CATEGORY(lcSound)    // zv.sound: each bell heard or not, the players replaced, the music
} // namespace zv
