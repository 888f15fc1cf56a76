/*
 * Turns Qt's list of audio outputs into the one in use and polls it with a timer. The constructor
 * takes the first reading without a signal; after that each check() announces the default device,
 * changed or not, and emits outputChanged only when the reading differs from the stored one.
 */
#include "sound/soundoutputs.h"

#include "core/soundoutput.h"
#include "core/logging.h"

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

SoundOutputWatch::SoundOutputWatch(QObject *parent) : QObject(parent), output_(currentSoundOutput())
{
    qCInfo(lcSound).noquote() << "sound output:" << (output_.isEmpty() ? QStringLiteral("none") : output_);
    timer_.setInterval(kCheckMs);
    connect(&timer_, &QTimer::timeout, this, &SoundOutputWatch::check);
    timer_.start();
}

void SoundOutputWatch::check()
{
    emit defaultDevice(QMediaDevices::defaultAudioOutput());
    const QString output = currentSoundOutput();
    if (output == output_)
        return;
    // Stored before the signal goes out, so a slot that calls output() gets the new value.
    output_ = output;
    if (output.isEmpty())
        qCWarning(lcSound) << "no sound output: bells play to nowhere";
    else
        qCInfo(lcSound).noquote() << "sound output changed to" << output;
    emit outputChanged(output);
}

} // namespace zv
