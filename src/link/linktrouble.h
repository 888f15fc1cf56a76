#pragma once
// What can go wrong between a classroom and the school server, the Russian text the user reads
// about it, and the memory that keeps the same trouble from being told again and again.
#include <QSet>
#include <QString>

namespace zv {

enum class LinkTrouble {
    None,
    NotFound,      // HTTP 404
    NoAccess,      // HTTP 401 or 403: the credentials were not accepted
    TimedOut,      // no byte for too long, or the transfer took too long
    Refused,       // the connection was refused
    Unreachable,   // no connection, or no greeting reply in time
    BadReply,      // a greeting reply the program cannot use
    TooLarge,      // a body over its cap
    Redirected,    // a 3xx: not followed
    ServerError,   // any other status outside 2xx
};

// The message for a trouble with the server at `address` (host, port and path; never credentials).
QString troubleText(LinkTrouble trouble, const QString &address);

// Tells each kind of trouble once: again only after it has gone away.
class TroubleMemory {
public:
    // True when `trouble` should be told now; it then counts as told.
    bool tell(LinkTrouble trouble);
    // The server answered properly: every trouble has gone away.
    void allGone() { told_.clear(); }
    bool told(LinkTrouble trouble) const { return told_.contains(int(trouble)); }

private:
    QSet<int> told_;
};

} // namespace zv
