#include "core/soundchoice.h"

#include "core/programpaths.h"
#include "core/voicefiles.h"

#include <QFileInfo>
#include <chrono>
#include <utility>

namespace zv {

int soundKindIndex(const QString &kind)
{
    for (int i = 0; i < int(kSoundKinds.size()); ++i)
        if (kind == QLatin1String(kSoundKinds[i]))
            return i;
    return -1;
}

SignalDraw::SignalDraw()
    : gen_(quint64(std::chrono::high_resolution_clock::now().time_since_epoch().count()))
{
}

QString voiceKindFor(const QString &kind, const SoundChoice &c)
{
    if (kind == QLatin1String("end") && c.breakInstead && c.schemeNumber != c.schemeCount)
        return QStringLiteral("peremena");
    return kind;
}

namespace {
QString pickedFile(const QString &kind, const VoiceChoice &v, const QString &programDir)
{
    if (v.pickedText.isEmpty())
        return {};
    if (v.picked >= 0 && v.picked < v.voices.size() && lastPathPart(v.voices[v.picked]) == v.pickedText)
        return v.voices[v.picked];
    return ProgramPaths(programDir).voiceFile(kind, v.pickedText);
}
} // namespace

QString chooseSignalFile(const QString &kind, const SoundChoice &c, SignalDraw &draw)
{
    if (soundKindIndex(kind) < 0)
        return {};
    if (!c.voice)
        return ProgramPaths(c.programDir).bellFile(kind);
    const QString v = voiceKindFor(kind, c);
    const VoiceChoice &vc = c.kinds[soundKindIndex(v)];
    QString file;
    if (vc.chosen)
        file = pickedFile(v, vc, c.programDir);
    if (vc.random && !vc.voices.isEmpty())
        file = vc.voices[draw(int(vc.voices.size()))];
    return file;
}

QString unplayable(const QString &file)
{
    const QFileInfo info(file);
    if (!info.exists())
        return QStringLiteral("файл не найден");
    // A folder, a FIFO or a device would stall or fail inside the player.
    if (!info.isFile())
        return QStringLiteral("это не обычный файл");
    if (!info.isReadable())
        return QStringLiteral("нет доступа к файлу");
    return {};
}

SignalPick pickSignalFile(const QString &kind, const SoundChoice &c, SignalDraw &draw)
{
    SignalPick p{chooseSignalFile(kind, c, draw), {}, {}};
    if (!c.voice || p.file.isEmpty())
        return p;
    if (QString why = unplayable(p.file); !why.isEmpty()) {
        p.missingVoice = std::exchange(p.file, ProgramPaths(c.programDir).bellFile(kind));
        p.why = why;
    }
    return p;
}

QString inaudibleNote(bool announce, int volume)
{
    return announce && volume <= 0 ? QStringLiteral("Громкость оповещения 0: звонков не слышно. Поднимите громкость.")
                                   : QString();
}

QString previewFile(const QString &kind, const SoundChoice &c)
{
    const int i = soundKindIndex(kind);
    if (i < 0)
        return {};
    return c.voice ? pickedFile(kind, c.kinds[i], c.programDir) : ProgramPaths(c.programDir).bellFile(kind);
}

} // namespace zv
