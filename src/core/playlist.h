#pragma once
// The break-music playlist: every file under the music folder, played in turn across the day.
#include <QStringList>
#include <optional>

namespace zv {

// The break music fades in after it starts and out before the next bell starts to sound, so the
// bell never plays over music and never follows a hard cut.
constexpr int kMusicFadeInMs = 1000;
constexpr int kMusicFadeOutMs = 2000;
// The music's volume (0..`volume`) `sinceStartMs` after the break's music started and `toBellMs`
// before the next bell's sound starts (none: no bell is near).
int musicFadeVolume(int volume, qint64 sinceStartMs, std::optional<qint64> toBellMs);

class MusicPlaylist {
public:
    // After this many tracks in a row fail, the music rests until the next break: each failure
    // costs the player some work, and thousands of them held up the next bell.
    static constexpr int kFailuresInARow = 5;

    // Takes the playlist once per run; starts before the first track.
    void build(const QStringList &files);

    // The track to start next (the one after the last started, wrapping), or empty with no tracks.
    QString startNext();
    // The track last handed out cannot be played. True while another track may still be tried:
    // after kFailuresInARow failures in a row (or a whole shorter round) the music stops for this
    // break.
    bool failed();
    // The track last handed out has started playing.
    void started() { failures_ = 0; }
    // A new break: every track gets its chance again.
    void newBreak() { failures_ = 0; }

    QStringList tracks;      // the playlist: one full path a line
    int trackCount = 0;      // number of tracks
    int currentTrack = -1;   // index of the track started last; -1 before the first
    int stopping = 1;        // 1 while the program itself stops the music, and until the settings are loaded

private:
    int failures_ = 0;
};

} // namespace zv
