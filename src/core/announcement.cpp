/*
 * Keeps announcements as tab-separated lines and does the arithmetic of playing them: how far to
 * look for a bell, how loud the music is, how long a WAV lasts. The functions hold no state; the
 * caller passes in the day, the elapsed time or the file's first bytes. The length is not written
 * to the lines, so it comes back from them as 0.
 */
#include "core/announcement.h"

#include "core/programpaths.h"
#include "core/voicefiles.h"

#include <QtEndian>
#include <algorithm>

namespace zv {

namespace {
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm");
constexpr int kCaptionChars = 60;
}

QString Announcement::caption() const
{
    if (text.isEmpty())
        return lastPathPart(file);
    // A text of 61 characters becomes its first 59 and the ellipsis, so the result stays within
    // 60.
    return text.size() > kCaptionChars ? text.left(kCaptionChars - 1) + QChar(0x2026) : text;
}

QStringList announcementLines(const QList<Announcement> &list)
{
    QStringList lines;
    for (const Announcement &a : list)
        lines << a.at.toString(kTimeFormat) + QLatin1Char('\t') + a.file + QLatin1Char('\t') + a.text;
    return lines;
}

KeptAnnouncements readAnnouncementLines(const QStringList &lines, const QDate &today)
{
    // The folder is only used to check names: the paths stay relative.
    const ProgramPaths paths(QStringLiteral("/"));
    KeptAnnouncements k;
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        const QStringList f = line.split(QLatin1Char('\t'));
        const QDateTime at = QDateTime::fromString(f.value(0), kTimeFormat);
        // The number of fields is tested first, because f[1] must exist before it is checked.
        if (f.size() < 3 || !at.isValid() || paths.announcementFile(f[1]).isEmpty()) {
            k.dropped << QStringLiteral("строка не прочитана: %1").arg(line.left(80));
            continue;
        }
        // A tab inside the text has split it as well; its pieces are joined again with spaces.
        Announcement a{at, f[1], f.mid(2).join(QLatin1Char(' ')), 0};
        // Lines of another day are dropped before the limit is looked at, so they use up none of
        // it. The limit goes by the order of the lines, as sorting comes later.
        if (at.date() != today)
            k.dropped << QStringLiteral("%1: не сегодня, удалено").arg(a.at.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
        else if (k.today.size() >= kMaxAnnouncements)
            k.dropped << QStringLiteral("%1: больше %2 объявлений за день, удалено").arg(a.at.toString(QStringLiteral("HH:mm"))).arg(kMaxAnnouncements);
        else
            k.today << a;
    }
    std::stable_sort(k.today.begin(), k.today.end(), [](const Announcement &a, const Announcement &b) { return a.at < b.at; });
    return k;
}

int announcementLookAhead(int lengthMs)
{
    // A started second counts as a whole one: 4200 ms gives 5 + 2 + 5 = 12 s.
    return kBellGuardSeconds + kChimeSeconds + (qMax(0, lengthMs) + 999) / 1000;
}

int duckLevel(int fromPermille, bool ducked, qint64 sinceChangeMs)
{
    const int to = ducked ? kDuckedPermille : 1000;
    const qint64 t = qBound(qint64(0), sinceChangeMs, qint64(kDuckMs));
    // Starting from the given level lets a change interrupt a fade without a jump: 150 ms into
    // ducking from 1000 the level is 600, and the way back can start there.
    return int(fromPermille + (to - fromPermille) * t / kDuckMs);
}

int wavLengthMs(const QByteArray &head, qint64 fileSize)
{
    // RIFF, WAVE, then chunks; the format chunk gives the byte rate, the data chunk the length.
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return 0;
    quint32 byteRate = 0;
    qsizetype at = 12;
    while (at + 8 <= head.size()) {
        const QByteArray id = head.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(head.constData() + at + 4);
        if (id == "fmt " && at + 20 <= head.size())
            byteRate = qFromLittleEndian<quint32>(head.constData() + at + 16);
        if (id == "data") {
            if (byteRate == 0)
                return 0;
            // Engines writing to a pipe leave the size open (0 or all ones): the file's rest counts.
            qint64 bytes = fileSize - (at + 8);
            if (size != 0 && size != 0xffffffffu)
                bytes = qMin<qint64>(bytes, size);
            // For example, 88200 bytes at 44100 bytes a second give 2000 ms.
            return int(qMax<qint64>(0, bytes) * 1000 / byteRate);
        }
        // A chunk of odd size is followed by a padding byte: size 5 moves on by 14, header
        // included.
        at += 8 + qsizetype(size) + (size & 1);
    }
    return 0;
}

} // namespace zv
