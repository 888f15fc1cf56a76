#pragma once
// The level of one tone in a recording: what the sound tests read from the null sink.
#include <QtGlobal>
#include <algorithm>
#include <cmath>

namespace zvtest {

// The amplitude of the `hz` component of a Hann-windowed stretch of `n` samples at `rate`.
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
