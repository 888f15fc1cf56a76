#pragma once
// Levelling the sound files' loudness: what measuring a file found, the gain it plays at, and the
// measurements kept between runs in loudness.ini. Stored sound files are never changed.
#include <QHash>
#include <QString>
#include <QStringList>
#include <limits>
#include <optional>

namespace zv {

constexpr double kNoLevel = -std::numeric_limits<double>::infinity();

// What measuring a sound file found. Levels in dB; kNoLevel for silence.
struct LoudnessFigures {
    bool readable = false;        // the file could be decoded
    double seconds = 0;
    double integrated = kNoLevel; // EBU R128 integrated loudness, LUFS
    double truePeak = kNoLevel;   // dBTP
    double rms = kNoLevel;        // the whole file's RMS, dBFS
    double samplePeak = kNoLevel; // dBFS
    bool operator==(const LoudnessFigures &) const = default;
};

// Bells and voices are brought to one loudness; the break music to its own, under them, so it
// never drowns the next bell's fade-in or outshouts an announcement.
constexpr double kBellTargetLufs = -16;
constexpr double kMusicUnderBellsLu = 4;
// No file is raised so far that its peak passes this (EBU R128's ceiling): nothing clips.
constexpr double kPeakCeilingDb = -1;
// R128's gating needs several of its 3 s windows: a shorter clip is levelled by its RMS and
// sample peak instead.
constexpr double kShortClipSeconds = 3;
// R128's absolute gate: anything quieter is silence, and plays as it is.
constexpr double kSilenceDb = -70;

enum class SoundRole { Bell, Music };
double levellingTarget(SoundRole role);

// The loudness a file is levelled by: its integrated loudness, or its RMS when it is shorter than
// kShortClipSeconds; none for a silent or unreadable file.
std::optional<double> levelOf(const LoudnessFigures &f);
// The peak that limits its gain, by the same rule: true peak, or the sample peak of a short clip.
double peakOf(const LoudnessFigures &f);

// The gain, in dB, that brings a file to `targetLufs` without its peak passing kPeakCeilingDb.
// A silent or unreadable file plays as it is: 0 dB.
double levellingGainDb(const LoudnessFigures &f, double targetLufs);

// The player's linear volume (0..1) for the volume bar (0..1000) and a file's gain: the gain
// multiplies the bar's level, and the product stops at full output, so a file quieter than the
// target is raised only as far as the bar leaves room; a louder one is always brought down.
float levelledVolume(int volume, double gainDb);

// The gain levelledVolume applies at the bar's `volume`: `gainDb`, or less where full output stops it.
double appliedGainDb(int volume, double gainDb);

// What the settings window shows for a file levelled to `targetLufs` at the bar's `volume`, e.g.
// "−23,4 LUFS, усиление +7,4 дБ": a short clip's level is its RMS ("дБ RMS"); a gain the bar
// leaves no room for says how much of it applies ("+3,1 из +7,4 дБ"); `on` false: no gain.
QString loudnessText(const LoudnessFigures &f, double targetLufs, int volume, bool on);

// A sound file as it was when measured: a file whose size or modification time changed is
// measured again.
struct LoudnessKey {
    QString path;
    qint64 size = -1;
    qint64 modifiedMs = 0;
    bool operator==(const LoudnessKey &) const = default;
};
// The key of a file as it is now; its size is -1 when it is no regular file.
LoudnessKey loudnessKeyOf(const QString &path);

// The measurements, a file a line (Windows-1251, CR LF, like the program's other files):
// "size<TAB>modified ms<TAB>readable<TAB>seconds<TAB>integrated<TAB>true peak<TAB>rms<TAB>sample peak<TAB>path".
// A line that does not read as one is skipped: the file it names is only measured again.
class LoudnessCache {
public:
    std::optional<LoudnessFigures> find(const LoudnessKey &key) const;
    void put(const LoudnessKey &key, const LoudnessFigures &f);
    // Keeps only the files `keep` says are still there.
    template <typename Keep>
    void prune(Keep keep)
    {
        entries_.removeIf([&keep](const auto &it) { return !keep(it.value().first); });
    }
    qsizetype size() const { return entries_.size(); }

    QStringList lines() const;
    static LoudnessCache fromLines(const QStringList &lines);
    // loudness.ini read: a missing or unreadable file is an empty cache.
    static LoudnessCache read(const QString &file);
    // Written atomically; returns why it was not, or empty.
    QString write(const QString &file) const;

private:
    QHash<QString, std::pair<LoudnessKey, LoudnessFigures>> entries_;
};

} // namespace zv
