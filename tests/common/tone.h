#pragma once
// A mono 16-bit WAV of a sine tone, for the player tests and the latency benchmark, and the level
// of a tone in recorded samples.
#include <QByteArray>
#include <QtEndian>
#include <algorithm>
#include <cmath>

namespace zvtest {

inline QByteArray toneWav(double seconds, double hz, int rate, int amplitude)
{
    const int n = int(seconds * rate);
    QByteArray pcm(n * 2, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        qToLittleEndian<qint16>(qint16(amplitude * std::sin(2 * M_PI * hz * i / rate)), pcm.data() + 2 * i);
    QByteArray h("RIFF");
    const auto u32 = [&h](quint32 v) { char b[4]; qToLittleEndian(v, b); h.append(b, 4); };
    const auto u16 = [&h](quint16 v) { char b[2]; qToLittleEndian(v, b); h.append(b, 2); };
    u32(36 + pcm.size());
    h += "WAVEfmt ";
    u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    h += "data";
    u32(pcm.size());
    return h + pcm;
}

// The amplitude of the `hz` component of a Hann-windowed stretch of samples at `rate`.
inline double toneAmplitude(const qint16 *x, int n, double hz, int rate)
{
    const double w = 2 * M_PI * hz / rate;
    const double coeff = 2 * std::cos(w);
    double s1 = 0, s2 = 0, windowSum = 0;
    for (int i = 0; i < n; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2 * M_PI * i / (n - 1));
        windowSum += hann;
        const double s = x[i] * hann + coeff * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    return 2 * std::sqrt(std::max(0.0, power)) / windowSum;
}

} // namespace zvtest
