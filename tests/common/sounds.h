#pragma once
// Sound files for the player tests: the shipped ones, and short tones written here.
#include <QDir>
#include <QFile>
#include <QtEndian>
#include <QtTest>
#include <cmath>

namespace zvtest {

inline QString resourcesDir() { return QStringLiteral(ZV_RESOURCES_DIR); }

// A mono 16-bit WAV of a sine tone.
inline void writeTone(const QString &path, double seconds, double hz = 440)
{
    QDir().mkpath(QFileInfo(path).path());
    const int rate = 22050;
    const int n = int(seconds * rate);
    QByteArray pcm(n * 2, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        qToLittleEndian<qint16>(qint16(12000 * std::sin(2 * M_PI * hz * i / rate)), pcm.data() + 2 * i);
    QByteArray h("RIFF");
    const auto u32 = [&h](quint32 v) { char b[4]; qToLittleEndian(v, b); h.append(b, 4); };
    const auto u16 = [&h](quint16 v) { char b[2]; qToLittleEndian(v, b); h.append(b, 2); };
    u32(36 + pcm.size());
    h += "WAVEfmt ";
    u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    h += "data";
    u32(pcm.size());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(h + pcm);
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
