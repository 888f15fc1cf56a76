/*
 * Turns what was measured in a sound file into a playing gain and a text for the settings window,
 * and keeps the measurements as lines of text. levelOf and peakOf choose which figures count,
 * levellingGainDb makes a gain of them, and levelledVolume scales the volume bar by that gain.
 * loudnessText goes through the same functions instead of doing its own sums. The cache holds one
 * entry per path, and a lookup succeeds only while the file's size and modification time are the
 * ones stored with it.
 */
#include "core/loudness.h"

#include "core/textfile.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace zv {

double levellingTarget(SoundRole role)
{
    return role == SoundRole::Music ? kBellTargetLufs - kMusicUnderBellsLu : kBellTargetLufs;
}

std::optional<double> levelOf(const LoudnessFigures &f)
{
    if (!f.readable)
        return std::nullopt;
    const double level = f.seconds < kShortClipSeconds ? f.rms : f.integrated;
    // Exactly -70 still counts as a level. An infinite or NaN figure has to stop here, or the gain
    // computed from it would be no usable number either.
    if (!std::isfinite(level) || level < kSilenceDb)
        return std::nullopt;
    return level;
}

double peakOf(const LoudnessFigures &f)
{
    return f.seconds < kShortClipSeconds ? f.samplePeak : f.truePeak;
}

double levellingGainDb(const LoudnessFigures &f, double targetLufs)
{
    const std::optional<double> level = levelOf(f);
    if (!level)
        return 0;
    // For a level of -23.4 and a target of -16 this is +7.4 dB. With a peak of -5 the ceiling
    // leaves -1 - (-5) = 4, so the result is +4 dB; with a peak of -12 the whole 7.4 stands.
    double gain = targetLufs - *level;
    // A file that would clip is raised only up to the ceiling; one already over it is brought
    // down to it, though its loudness then stays under the target.
    if (const double peak = peakOf(f); std::isfinite(peak))
        gain = std::min(gain, kPeakCeilingDb - peak);
    return gain;
}

float levelledVolume(int volume, double gainDb)
{
    const double bar = std::clamp(volume, 0, 1000) / 1000.0;
    // A bar of 500 is 0.5. A gain of +6 dB is a factor of about 1.995 and gives 0.998; +12 dB
    // would give 1.99 and is held at 1.
    return float(std::clamp(bar * std::pow(10.0, gainDb / 20), 0.0, 1.0));
}

double appliedGainDb(int volume, double gainDb)
{
    // A bar at zero would divide by zero below; the gain is then reported whole, though the volume
    // is 0 whatever it is.
    if (volume <= 0)
        return gainDb;
    // A bar of 500 leaves 20 * log10(2), about 6.02 dB, of room, so +7.4 dB applies as +6.02. The
    // room is never negative, so a gain that lowers the file passes unchanged.
    return std::min(gainDb, 20 * std::log10(1000.0 / std::min(volume, 1000)));
}

QString loudnessText(const LoudnessFigures &f, double targetLufs, int volume, bool on)
{
    if (!f.readable)
        return QStringLiteral("не измерить: файл не читается");
    const std::optional<double> level = levelOf(f);
    if (!level)
        return QStringLiteral("тишина");
    const auto dB = [](double v) {
        // One decimal with a comma, as a Russian reader writes it; a true minus sign.
        QString s = QString::number(std::abs(v), 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
        // Values within 0.05 of zero get no sign, so a tiny negative gain does not show as "−0,0".
        return (v < -0.05 ? QStringLiteral("−") : v > 0.05 ? QStringLiteral("+") : QString()) + s;
    };
    const QString unit = f.seconds < kShortClipSeconds ? QStringLiteral("дБ RMS") : QStringLiteral("LUFS");
    const QString measured = dB(*level) + QLatin1Char(' ') + unit;
    if (!on)
        return measured + QStringLiteral(", без выравнивания");
    const double gain = levellingGainDb(f, targetLufs);
    const double applied = appliedGainDb(volume, gain);
    // Half of the last decimal shown is the tolerance, so rounding noise does not bring up the
    // longer text.
    if (applied < gain - 0.05)
        return measured + QStringLiteral(", усиление %1 из %2 дБ").arg(dB(applied), dB(gain));
    return measured + QStringLiteral(", усиление %1 дБ").arg(dB(gain));
}

LoudnessKey loudnessKeyOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return {path, -1, 0};
    return {path, info.size(), info.lastModified().toMSecsSinceEpoch()};
}

std::optional<LoudnessFigures> LoudnessCache::find(const LoudnessKey &key) const
{
    const auto it = entries_.constFind(key.path);
    // The entry is found by path alone, then the whole key is compared: a file replaced under the
    // same name counts as not measured.
    if (it == entries_.constEnd() || it->first != key)
        return std::nullopt;
    return it->second;
}

void LoudnessCache::put(const LoudnessKey &key, const LoudnessFigures &f)
{
    // Inserting under an existing path replaces its entry, so an outdated measurement does not
    // linger beside the new one.
    entries_.insert(key.path, {key, f});
}

namespace {
constexpr int kFields = 9;
const QLatin1String kSilence("-inf");
// No sound file is louder than this, nor longer: anything beyond is not a measurement.
constexpr double kMaxLevel = 30;
constexpr double kMinLevel = -200;
constexpr double kMaxSeconds = 24 * 3600;

QString levelText(double v)
{
    return std::isfinite(v) ? QString::number(v, 'f', 2) : QString(kSilence);
}

std::optional<double> parseLevel(const QString &s)
{
    // Silence is matched before the number is parsed, because the finite check below would refuse
    // an infinity.
    if (s == kSilence)
        return kNoLevel;
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < kMinLevel || v > kMaxLevel)
        return std::nullopt;
    return v;
}

// A path the file can keep: one line, and the same after Windows-1251 and back (otherwise two
// paths could share a line, or none would ever match).
bool keepablePath(const QString &path)
{
    return !path.isEmpty() && !path.contains(QLatin1Char('\n')) && !path.contains(QLatin1Char('\r'))
        && fromAnsi(toAnsi(path)) == path;
}
} // namespace

QStringList LoudnessCache::lines() const
{
    QStringList out;
    for (const auto &[key, f] : entries_) {
        // A size of -1 marks a path that was no regular file when the key was made, so its entry
        // is not written out.
        if (!keepablePath(key.path) || key.size < 0)
            continue;
        // The order here must match the indexes fromLines reads. The path comes last because it
        // alone may contain tabs.
        out << QStringList{QString::number(key.size), QString::number(key.modifiedMs), f.readable ? QStringLiteral("1") : QStringLiteral("0"),
                           QString::number(f.seconds, 'f', 3), levelText(f.integrated), levelText(f.truePeak), levelText(f.rms),
                           levelText(f.samplePeak), key.path}
                   .join(QLatin1Char('\t'));
    }
    // Sorted by path, so the file changes only where a measurement did.
    std::sort(out.begin(), out.end(), [](const QString &a, const QString &b) {
        // Index 8 to the end of the line is the whole path, tabs included. The hash itself gives
        // no stable order.
        return a.section(QLatin1Char('\t'), kFields - 1) < b.section(QLatin1Char('\t'), kFields - 1);
    });
    return out;
}

LoudnessCache LoudnessCache::fromLines(const QStringList &lines)
{
    LoudnessCache cache;
    for (const QString &line : lines) {
        // The path is the rest of the line: it may hold any character a file name can.
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() < kFields)
            continue;
        LoudnessKey key;
        key.path = f.mid(kFields - 1).join(QLatin1Char('\t'));
        bool sizeOk = false, timeOk = false, secondsOk = false;
        key.size = f[0].toLongLong(&sizeOk);
        key.modifiedMs = f[1].toLongLong(&timeOk);
        LoudnessFigures m;
        m.seconds = f[3].toDouble(&secondsOk);
        const auto integrated = parseLevel(f[4]), truePeak = parseLevel(f[5]), rms = parseLevel(f[6]), samplePeak = parseLevel(f[7]);
        if (!sizeOk || key.size < 0 || !timeOk || (f[2] != QLatin1String("0") && f[2] != QLatin1String("1")) || !secondsOk
            || !std::isfinite(m.seconds) || m.seconds < 0 || m.seconds > kMaxSeconds || !integrated || !truePeak || !rms
            || !samplePeak || !keepablePath(key.path))
            continue;
        m.readable = f[2] == QLatin1String("1");
        m.integrated = *integrated;
        m.truePeak = *truePeak;
        m.rms = *rms;
        m.samplePeak = *samplePeak;
        // When two lines name the same path, the later one wins.
        cache.put(key, m);
    }
    return cache;
}

LoudnessCache LoudnessCache::read(const QString &file)
{
    const ReadResult r = readAnsiLines(file);
    return r.ok ? fromLines(r.lines) : LoudnessCache();
}

QString LoudnessCache::write(const QString &file) const
{
    return writeAnsiLines(file, lines());
}

} // namespace zv
