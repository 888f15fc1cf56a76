/*
 * Names the output the bells sound through and words the warning for when there is none; an empty
 * name links the two.
 */
#include "core/soundoutput.h"

#include <algorithm>

namespace zv {

QString soundOutputInUse(const QList<SoundOutput> &outputs)
{
    if (outputs.isEmpty())
        return {};
    const auto marked = std::find_if(outputs.begin(), outputs.end(), [](const SoundOutput &o) { return o.isDefault; });
    const SoundOutput &used = marked != outputs.end() ? *marked : outputs.first();
    // PulseAudio and PipeWire both name their stand-in sink so.
    if (used.id == "auto_null")
        return {};
    // An output without a description goes by its id, since an empty name would read as no output.
    return used.description.isEmpty() ? QString::fromUtf8(used.id) : used.description;
}

QString noSoundOutputWarning(const QString &outputInUse)
{
    return outputInUse.isEmpty() ? QStringLiteral("Нет звукового устройства: звонков не слышно.") : QString();
}

} // namespace zv
