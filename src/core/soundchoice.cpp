/*
 * Turns the sound options into the one file to play. chooseSignalFile() picks by the options
 * alone, and pickSignalFile() then looks at the disk and puts the bell file in place of a voice
 * that cannot be played. Random picks draw from the caller's SignalDraw, so one generator serves
 * successive bells.
 */
#include "core/soundchoice.h"

#include "core/programpaths.h"
#include "core/voicefiles.h"

#include <QFileInfo>
#include <chrono>
#include <utility>

namespace zv {

SignalDraw::SignalDraw()
    : gen_(quint64(std::chrono::high_resolution_clock::now().time_since_epoch().count()))
{
}

Bell voiceKindFor(Bell kind, const SoundChoice &c)
{
    // With 3 schemes, the end of lessons in schemes 1 and 2 announces a break, and in scheme 3 it
    // stays the end.
    if (kind == Bell::End && c.breakInstead && c.schemeNumber != c.schemeCount)
        return Bell::Break;
    return kind;
}

namespace {
QString pickedFile(Bell kind, const VoiceChoice &v, const QString &programDir)
{
    if (v.pickedText.isEmpty())
        return {};
    // The index counts only if its line's file name is the text shown, which guards against a list
    // that changed under the picker.
    if (v.picked >= 0 && v.picked < v.voices.size() && lastPathPart(v.voices[v.picked]) == v.pickedText)
        return v.voices[v.picked];
    return ProgramPaths(programDir).voiceFile(bellName(kind), v.pickedText);
}
} // namespace

QString chooseSignalFile(Bell kind, const SoundChoice &c, SignalDraw &draw)
{
    if (bellIndex(kind) < 0)
        return {};
    if (!c.voice)
        return ProgramPaths(c.programDir).bellFile(bellName(kind));
    const Bell v = voiceKindFor(kind, c);
    const VoiceChoice &vc = c.kinds[bellIndex(v)];
    QString file;
    if (vc.chosen)
        file = pickedFile(v, vc, c.programDir);
    // Random wins when both options are set; with an empty voice list the picked file, if any,
    // stays.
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

SignalPick pickSignalFile(Bell kind, const SoundChoice &c, SignalDraw &draw)
{
    SignalPick p{chooseSignalFile(kind, c, draw), {}, {}};
    if (!c.voice || p.file.isEmpty())
        return p;
    if (QString why = unplayable(p.file); !why.isEmpty()) {
        // The exchange keeps the voice's path while the bell file takes its place. That file
        // follows the bell asked for, not the kind voiceKindFor() swapped in.
        p.missingVoice = std::exchange(p.file, ProgramPaths(c.programDir).bellFile(bellName(kind)));
        p.why = why;
    }
    return p;
}

QString inaudibleNote(bool announce, int volume)
{
    return announce && volume <= 0 ? QStringLiteral("Громкость оповещения 0: звонков не слышно. Поднимите громкость.")
                                   : QString();
}

QString previewFile(Bell kind, const SoundChoice &c)
{
    const int i = bellIndex(kind);
    if (i < 0)
        return {};
    // The preview follows the picker whatever "Выбранное", "Случайное" or the break replacement
    // say.
    return c.voice ? pickedFile(kind, c.kinds[i], c.programDir) : ProgramPaths(c.programDir).bellFile(bellName(kind));
}

} // namespace zv
