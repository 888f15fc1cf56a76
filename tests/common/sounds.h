#pragma once
// Sound files for the player tests: the shipped ones, and short tones written here.
#include "common/tone.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace zvtest {

inline QString resourcesDir() { return QStringLiteral(ZV_RESOURCES_DIR); }

// A short tone file.
inline void writeTone(const QString &path, double seconds, double hz = 440)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(toneWav(seconds, hz, 22050, 12000));
}

// Copies the shipped sound folder into a program folder.
inline void copyShippedSounds(const QString &programDir)
{
    const QString from = resourcesDir() + "/sound";
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        const QString to = programDir + "/sound/" + QDir(from).relativeFilePath(f);
        QDir().mkpath(QFileInfo(to).path());
        QVERIFY(QFile::copy(f, to));
    }
}

} // namespace zvtest
