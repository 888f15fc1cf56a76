// Measuring loudness for "Выравнивать громкость": the time it takes per minute of audio, for the
// shipped sounds and music and for long WAV and mp3 tracks. Prints figures; run with
// bench/loudness.sh. Measuring runs in the background at the lowest priority; this is its cost.
#include "sound/loudnessmeter.h"
#include "common/tone.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

using namespace zv;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList files;
    if (argc > 1) {
        QDirIterator it(QString::fromLocal8Bit(argv[1]), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
    }
    QTemporaryDir dir;
    const QString wav = dir.filePath("tone-5min.wav");
    {
        QFile f(wav);
        f.open(QIODevice::WriteOnly);
        f.write(zvtest::toneWav(300, 440, 44100, 8000));
    }
    files << wav;
    // The same as a 128 kbit/s mp3, when lame is there.
    const QString mp3 = dir.filePath("tone-5min.mp3");
    if (QProcess::execute("lame", {"--quiet", "-b", "128", wav, mp3}) == 0)
        files << mp3;

    // The first decoder of a process loads GStreamer's plug-ins: not counted.
    measureLoudness(wav);
    double allMs = 0, allSeconds = 0;
    for (const QString &file : files) {
        QElapsedTimer t;
        t.start();
        const std::optional<LoudnessFigures> f = measureLoudness(file);
        const double ms = t.nsecsElapsed() / 1e6;
        if (!f || !f->readable) {
            std::printf("%-40s not readable (%.0f ms)\n", qPrintable(QFileInfo(file).fileName()), ms);
            continue;
        }
        allMs += ms;
        allSeconds += f->seconds;
        std::printf("%-40s %6.1f s of audio, %7.1f ms: %6.1f ms per minute; %s\n", qPrintable(QFileInfo(file).fileName()), f->seconds, ms,
                    ms / f->seconds * 60, qPrintable(loudnessText(*f, kBellTargetLufs, 0, true)));
    }
    if (allSeconds > 0)
        std::printf("all: %.1f s of audio in %.0f ms: %.1f ms per minute of audio\n", allSeconds, allMs, allMs / allSeconds * 60);
    return 0;
}
