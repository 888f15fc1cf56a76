/*
 * Works out the fading volume of the break music and walks a list of tracks round and round,
 * giving up after too many failures in a row.
 */
#include "core/playlist.h"

#include <QtGlobal>

namespace zv {

int musicFadeVolume(int volume, qint64 sinceStartMs, std::optional<qint64> toBellMs)
{
    // Linear ramps; the lower of the two rules while they overlap on a short break.
    qint64 level = qBound(qint64(0), sinceStartMs, qint64(kMusicFadeInMs)) * kMusicFadeOutMs;
    if (toBellMs)
        level = qMin(level, qBound(qint64(0), *toBellMs, qint64(kMusicFadeOutMs)) * kMusicFadeInMs);
    // Both ramps are scaled to the common denominator 1000 * 2000, which keeps the sum in
    // integers. Volume 800, 500 ms after the start and 500 ms before the bell: min(1000000,
    // 500000) / 2000000 of 800 is 200.
    return int(qint64(qMax(0, volume)) * level / (qint64(kMusicFadeInMs) * kMusicFadeOutMs));
}

void MusicPlaylist::build(const QStringList &files)
{
    tracks = files;
    currentTrack = -1;
    stopping = 1;
    trackCount = int(tracks.size());
    failures_ = 0;
}

QString MusicPlaylist::startNext()
{
    if (trackCount <= 0)
        return {};
    currentTrack += 1;
    if (currentTrack > trackCount - 1)
        currentTrack = 0;
    return tracks.value(currentTrack);
}

bool MusicPlaylist::failed()
{
    failures_ += 1;
    // With three tracks the limit is 3, so the third failure in a row returns false.
    return failures_ < qMin(trackCount, kFailuresInARow);
}

} // namespace zv
