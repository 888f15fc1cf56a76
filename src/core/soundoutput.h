#pragma once
// Whether the bells can be heard at all: the sound output they play through.
#include <QByteArray>
#include <QList>
#include <QString>

namespace zv {

// A sound output as the system lists it.
struct SoundOutput {
    QByteArray id;
    QString description;
    bool isDefault = false;
};

// The name of the output the bells sound through: the default one, or the first listed when none
// is marked default. Empty when there is none, or when it is the stand-in a sound server offers on a
// computer without a sound card ("Dummy Output"), which plays to nowhere.
QString soundOutputInUse(const QList<SoundOutput> &outputs);

// The journal's outcome for a bell played while there is no output.
inline QString noSoundOutputOutcome() { return QStringLiteral("не слышно: нет звукового устройства"); }
// What the tray says while there is no output, or empty when `outputInUse` names one.
QString noSoundOutputWarning(const QString &outputInUse);

} // namespace zv
