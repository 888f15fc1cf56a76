#pragma once
// Announcements («Объявление»): a text spoken by a speech engine or a recorded sound, now or at a
// time today. They play between the bells, after a chime, with the break music ducked under them.
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace zv {

// An announcement waits for a bell due within this many seconds (plus its own length), and
// plays once the bell has sounded.
constexpr int kBellGuardSeconds = 5;
// What the chime and the ducking add before the announcement itself.
constexpr int kChimeSeconds = 2;
// The break music ducks to a fifth of its volume under an announcement, and comes back, in this long.
constexpr int kDuckMs = 300;
constexpr int kDuckedPermille = 200;
// A day keeps at most this many announcements at a time.
constexpr int kMaxAnnouncements = 50;
// A kept announcement whose time passed while the program was not running plays late only
// within this long; an older one is dropped.
constexpr int kAnnouncementLateSeconds = 60;

struct Announcement {
    QDateTime at;        // when it is due (a whole minute for one kept in the file)
    QString file;        // what plays, relative to the program folder: obyavleniya/… or sound/announce/…
    QString text;        // what it says, for the window and the journal; empty for a recorded sound
    int lengthMs = 0;    // its length when known (a rendered WAV), else 0

    // What the window and the journal call it: the text, shortened, or the sound's name.
    QString caption() const;
    bool operator==(const Announcement &) const = default;
};

// What the players are given: the file (a full path), what to call it, and whether it is only
// listened to ("Прослушать": no chime, no ducking, no journal).
struct AnnouncementSound {
    QString file;
    QString caption;
    bool preview = false;
};

// Where announcements go: the real players, or a recorder in tests.
class AnnouncementOut {
public:
    virtual ~AnnouncementOut() = default;
    virtual void playAnnouncement(const AnnouncementSound &sound) = 0;
};

// The kept file, obyavleniya.ini: one announcement a line, "yyyy-MM-dd HH:mm", its file and its
// text separated by tabs.
QStringList announcementLines(const QList<Announcement> &list);
struct KeptAnnouncements {
    QList<Announcement> today;    // sorted by time
    QStringList dropped;          // of another day or unreadable: what the journal says of each
};
// Reads the kept lines: only today's announcements whose file lies in the announcements' folders
// are kept, at most kMaxAnnouncements.
KeptAnnouncements readAnnouncementLines(const QStringList &lines, const QDate &today);

// How far ahead of now an announcement of `lengthMs` looks for a bell before it starts.
int announcementLookAhead(int lengthMs);

// The break music's level under an announcement, in ‰ of its volume: from `fromPermille` towards
// ducked (kDuckedPermille) or full (1000), `sinceChangeMs` after the change, over kDuckMs.
int duckLevel(int fromPermille, bool ducked, qint64 sinceChangeMs);

// The length of a PCM WAV from its first bytes and its size, in ms; 0 when it is none.
int wavLengthMs(const QByteArray &head, qint64 fileSize);

} // namespace zv
