// Sound files and level envelopes for the black-box sound tests.
//   zv_soundtool tone OUT.wav SECONDS HZ AMPLITUDE
//     writes a mono 16-bit 44.1 kHz WAV of a sine tone;
//   zv_soundtool levels RECORDING.raw AMPLITUDE HZ [HZ...]
//     reads mono s16le 44.1 kHz samples (as parec records them) and prints, for every 50 ms, the
//     window's start in seconds and the level of each tone in % of a tone of AMPLITUDE.
#include "common/tone.h"

#include <QFile>
#include <QList>
#include <cmath>
#include <cstdio>

namespace {
constexpr int kRate = 44100;
constexpr int kWindow = kRate / 20;

int usage()
{
    std::fprintf(stderr, "usage: zv_soundtool tone OUT.wav SECONDS HZ AMPLITUDE\n"
                         "       zv_soundtool levels RECORDING.raw AMPLITUDE HZ [HZ...]\n");
    return 2;
}
} // namespace

int main(int argc, char *argv[])
{
    const QByteArray mode = argc > 1 ? argv[1] : "";
    if (mode == "tone" && argc == 6) {
        QFile out(QString::fromLocal8Bit(argv[2]));
        const QByteArray wav = zvtest::toneWav(std::atof(argv[3]), std::atof(argv[4]), kRate, std::atoi(argv[5]));
        if (!out.open(QIODevice::WriteOnly) || out.write(wav) != wav.size()) {
            std::fprintf(stderr, "cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    if (mode == "levels" && argc >= 5) {
        QFile in(QString::fromLocal8Bit(argv[2]));
        if (!in.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", argv[2]);
            return 1;
        }
        const QByteArray raw = in.readAll();
        const double full = std::atof(argv[3]);
        QList<double> tones;
        for (int i = 4; i < argc; ++i)
            tones.append(std::atof(argv[i]));
        const auto *samples = reinterpret_cast<const qint16 *>(raw.constData());
        const int count = int(raw.size() / 2);
        for (int start = 0; start + kWindow <= count; start += kWindow) {
            std::printf("%.2f", double(start) / kRate);
            for (double hz : tones)
                std::printf(" %.1f", 100 * zvtest::toneAmplitude(samples + start, kWindow, hz, kRate) / full);
            std::printf("\n");
        }
        return 0;
    }
    return usage();
}
