/*
 * Steps round the list of break music, counts failed files and computes the faded volume.
 */
#include "engine/playlist.h"

#include <QtGlobal>

namespace zv {

int musicFadeVolume(int volume, qint64 sinceStartMs, std::optional<qint64> toBellMs)
{
    // Linear ramps; the lower of the two rules while they overlap on a short break.
    qint64 level = qBound(qint64(0), sinceStartMs, qint64(kMusicFadeInMs)) * kMusicFadeOutMs;
    if (toBellMs)
        level = qMin(level, qBound(qint64(0), *toBellMs, qint64(kMusicFadeOutMs)) * kMusicFadeInMs);
    // The level is a share of the product of both fade times. Halfway through the fade-in, with no
    // bell due, it is half of that, so volume 800 gives 400.
    return int(qint64(qMax(0, volume)) * level / (qint64(kMusicFadeInMs) * kMusicFadeOutMs));
}

void MusicPlaylist::build(const QStringList &files)
{
    Memo1 = files;
    // One before the start, so the first startNext() returns entry 0.
    mus_pl2_num = -1;
    mus_pl2_stop = 1;
    mus_pl2_kol = int(Memo1.size());
    failures_ = 0;
}

QString MusicPlaylist::startNext()
{
    if (mus_pl2_kol <= 0)
        return {};
    mus_pl2_num += 1;
    if (mus_pl2_num > mus_pl2_kol - 1)
        mus_pl2_num = 0;
    return Memo1.value(mus_pl2_num);
}

bool MusicPlaylist::failed()
{
    failures_ += 1;
    return failures_ < qMin(mus_pl2_kol, kFailuresInARow);
}

} // namespace zv
