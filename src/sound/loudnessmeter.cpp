/*
 * Decodes a sound file from start to finish and reduces it to loudness, peak and RMS figures. The
 * decoder's signals drive a local event loop: each buffer is converted to floats that feed both
 * the libebur128 state and the running sums, and the figures are worked out once the loop has
 * quit. An empty optional means cancelled, which Levelling puts back in its queue; default figures
 * mean the file could not be measured, and those it caches.
 */
#include "sound/loudnessmeter.h"

#include "core/soundchoice.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>
#include <cmath>
#include <memory>
#include <vector>

#include <ebur128.h>

namespace zv {

namespace {
struct StateDeleter {
    // ebur128_destroy wants the address of the pointer, since it also nulls it; here that is the
    // by-value parameter.
    void operator()(ebur128_state *st) const { ebur128_destroy(&st); }
};
using State = std::unique_ptr<ebur128_state, StateDeleter>;

double toDb(double linear, double scale)
{
    // The scale is 20 for amplitudes and 10 for mean squares: an amplitude of 0.5 gives about -6
    // dB. Zero has no logarithm, so it becomes kNoLevel.
    return linear > 0 ? scale * std::log10(linear) : kNoLevel;
}
} // namespace

std::optional<LoudnessFigures> measureLoudness(const QString &file, const std::atomic_bool *cancel)
{
    LoudnessFigures f;
    if (!unplayable(file).isEmpty())
        return f;
    QAudioDecoder decoder;
    QEventLoop loop;
    QTimer stall;
    stall.setSingleShot(true);
    stall.setInterval(kMeasureStallMs);
    State st;
    unsigned channels = 0;
    unsigned long rate = 0;
    qint64 frames = 0;
    double sumSquares = 0, samplePeak = 0;
    bool failed = false, cancelled = false;
    std::vector<float> samples;

    QObject::connect(&decoder, &QAudioDecoder::bufferReady, &loop, [&] {
        // Restarted by every buffer, so the limit covers the gap between buffers and not the whole
        // decoding time.
        stall.start();
        const QAudioBuffer buffer = decoder.read();
        // The flag is looked at only when a buffer arrives.
        if (cancel && cancel->load()) {
            cancelled = true;
            loop.quit();
            return;
        }
        const QAudioFormat format = buffer.format();
        const int ch = format.channelCount(), bytes = format.bytesPerSample();
        if (!buffer.isValid() || ch <= 0 || bytes <= 0 || format.sampleRate() <= 0)
            return;
        // Created here because the channel count and rate are known only from the first valid
        // buffer.
        if (!st) {
            st.reset(ebur128_init(unsigned(ch), unsigned(format.sampleRate()),
                                  EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK));
            if (!st) {
                failed = true;
                loop.quit();
                return;
            }
        } else if (unsigned(ch) != channels || unsigned(format.sampleRate()) != rate) {
            // A stream that changes its format on the way (chained files) goes on measuring.
            ebur128_change_parameters(st.get(), unsigned(ch), unsigned(format.sampleRate()));
        }
        channels = unsigned(ch);
        rate = unsigned(format.sampleRate());
        const qsizetype n = buffer.frameCount();
        // Samples are interleaved: 1000 stereo frames fill 2000 floats, while libebur128 is given
        // the frame count.
        samples.resize(size_t(n * ch));
        const char *data = buffer.constData<char>();
        for (qsizetype i = 0; i < n * ch; ++i) {
            const float v = format.normalizedSampleValue(data + i * bytes);
            samples[size_t(i)] = v;
            sumSquares += double(v) * v;
            samplePeak = std::max(samplePeak, double(std::abs(v)));
        }
        ebur128_add_frames_float(st.get(), samples.data(), size_t(n));
        frames += n;
        // The seconds of audio measured, for the rule of short clips.
        f.seconds += double(n) / format.sampleRate();
    });
    QObject::connect(&decoder, &QAudioDecoder::finished, &loop, &QEventLoop::quit);
    QObject::connect(&decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), &loop, [&] {
        failed = true;
        loop.quit();
    });
    QObject::connect(&stall, &QTimer::timeout, &loop, [&] {
        failed = true;
        loop.quit();
    });
    decoder.setSource(QUrl::fromLocalFile(file));
    decoder.start();
    stall.start();
    loop.exec();
    decoder.stop();
    if (cancelled)
        return std::nullopt;
    // Fresh figures are returned because f may already hold the seconds of a partly decoded file.
    if (failed || !st || frames == 0)
        return LoudnessFigures{};

    f.readable = true;
    double integrated = 0;
    // Silence yields minus infinity, which is kept out of the figures.
    if (ebur128_loudness_global(st.get(), &integrated) == EBUR128_SUCCESS && std::isfinite(integrated))
        f.integrated = integrated;
    double truePeak = 0;
    // The loudest channel decides the true peak.
    for (unsigned c = 0; c < channels; ++c) {
        double p = 0;
        if (ebur128_true_peak(st.get(), c, &p) == EBUR128_SUCCESS)
            truePeak = std::max(truePeak, p);
    }
    f.truePeak = toDb(truePeak, 20);
    // Summed over the channels, as R128 sums them: a full-scale sine measures -3 dB either way.
    f.rms = toDb(sumSquares / double(frames), 10);
    f.samplePeak = toDb(samplePeak, 20);
    return f;
}

} // namespace zv
