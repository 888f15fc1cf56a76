/*
 * Copies Qt's current audio outputs into SoundOutput records and lets soundOutputInUse choose
 * among them, afresh on each call.
 */
#include "ui/sound/soundoutputs.h"

#include "core/soundoutput.h"

#include <QAudioDevice>
#include <QMediaDevices>

namespace zv {

QString currentSoundOutput()
{
    QList<SoundOutput> outputs;
    for (const QAudioDevice &d : QMediaDevices::audioOutputs())
        outputs.append({d.id(), d.description(), d.isDefault()});
    return soundOutputInUse(outputs);
}

} // namespace zv
