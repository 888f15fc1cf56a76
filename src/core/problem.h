#pragma once
// Something the user should know, from anywhere in the program. One presenter decides how it
// shows by its kind; nothing else opens a box for it, and tests read the problems, not boxes.
#include <QMetaType>
#include <QString>

namespace zv {

struct Problem {
    enum class Kind {
        Message,   // stays until it is closed; it never blocks the bells
        Notice,    // closes itself and takes no focus: told on every classroom, no one must answer it
        Server,    // a trouble with the school server: a tray note, or a notice replacing the one of the same place
    };
    Kind kind = Kind::Message;
    QString text;
    QString where;   // what it concerns: a file, or the part of the program ("сервер", "журнал", …)

    bool operator==(const Problem &) const = default;
};

} // namespace zv

Q_DECLARE_METATYPE(zv::Problem)
