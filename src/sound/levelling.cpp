#include "sound/levelling.h"

#include "core/logging.h"
#include "core/programpaths.h"
#include "sound/loudnessmeter.h"

#include <QFileInfo>

namespace zv {

Levelling::Levelling(const QString &programDir, QObject *parent)
    : QObject(parent), cacheFile_(ProgramPaths(programDir).loudnessFile()), cache_(LoudnessCache::read(cacheFile_))
{
    // One file at a time, at the lowest priority: the bells and the music come first.
    pool_.setMaxThreadCount(1);
    pool_.setThreadPriority(QThread::LowestPriority);
    hold_.setSingleShot(true);
    connect(&hold_, &QTimer::timeout, this, &Levelling::startNext);
}

Levelling::~Levelling()
{
    queue_.clear();
    cancel_ = true;
    pool_.waitForDone();
}

std::optional<LoudnessFigures> Levelling::figures(const QString &file)
{
    if (file.isEmpty())
        return std::nullopt;
    if (auto f = cache_.find(loudnessKeyOf(file)))
        return f;
    measure({file});
    return std::nullopt;
}

double Levelling::gainDb(const QString &file, SoundRole role, bool on)
{
    const std::optional<LoudnessFigures> f = figures(file);
    return on && f ? levellingGainDb(*f, levellingTarget(role)) : 0;
}

void Levelling::measure(const QStringList &files, bool first)
{
    QStringList fresh;
    for (const QString &file : files)
        if (!file.isEmpty() && !queued_.contains(file) && file != measuring_ && !cache_.find(loudnessKeyOf(file)))
            fresh << file;
    if (fresh.isEmpty())
        return;
    for (const QString &file : fresh)
        queued_.insert(file);
    queue_ = first ? fresh + queue_ : queue_ + fresh;
    startNext();
}

void Levelling::holdFor(int ms)
{
    if (ms <= 0)
        return;
    if (!hold_.isActive() || hold_.remainingTime() < ms)
        hold_.start(ms);
    if (busy_)
        cancel_ = true;
}

void Levelling::setPaused(bool paused)
{
    paused_ = paused;
    if (paused && busy_)
        cancel_ = true;
    if (!paused)
        startNext();
}

void Levelling::startNext()
{
    if (busy_ || writing_ || paused_ || hold_.isActive())
        return;
    if (queue_.isEmpty()) {
        if (dirty_)
            writeCache();
        return;
    }
    if (mayMeasure_ && !mayMeasure_()) {
        hold_.start(kRetryMs);
        return;
    }
    measuring_ = queue_.takeFirst();
    queued_.remove(measuring_);
    busy_ = true;
    cancel_ = false;
    const QString file = measuring_;
    pool_.start([this, file] {
        // The key as the file was before it was read: a change meanwhile is measured again.
        const LoudnessKey key = loudnessKeyOf(file);
        const std::optional<LoudnessFigures> f = measureLoudness(file, &cancel_);
        QMetaObject::invokeMethod(this, [this, key, f] { onMeasured(key, f); }, Qt::QueuedConnection);
    });
}

void Levelling::onMeasured(const LoudnessKey &key, const std::optional<LoudnessFigures> &f)
{
    busy_ = false;
    measuring_.clear();
    if (!f) {
        // Gave way to a bell: measured again once it has sounded.
        queue_.prepend(key.path);
        queued_.insert(key.path);
    } else {
        // A file that is not there is kept too (never written): asking again does not measure
        // it again until it appears.
        cache_.put(key, *f);
        dirty_ = true;
        if (const std::optional<double> level = levelOf(*f))
            qCDebug(lcSound).noquote() << "measured" << key.path << "-" << *level << (f->seconds < kShortClipSeconds ? "dB RMS" : "LUFS")
                                       << "peak" << peakOf(*f) << "dB, a bell's gain" << levellingGainDb(*f, kBellTargetLufs) << "dB";
        else if (f->readable)
            qCDebug(lcSound).noquote() << "measured" << key.path << "- silent";
        else
            qCDebug(lcSound).noquote() << "cannot measure" << key.path;
        emit measured(key.path);
    }
    startNext();
}

// Written in the background too: a big music folder makes a file of some size.
void Levelling::writeCache()
{
    dirty_ = false;
    writing_ = true;
    LoudnessCache snapshot = cache_;
    const QString file = cacheFile_;
    pool_.start([this, snapshot, file]() mutable {
        // Files gone from the folders are forgotten.
        snapshot.prune([](const LoudnessKey &key) { return QFileInfo(key.path).isFile(); });
        const QString error = snapshot.write(file);
        QMetaObject::invokeMethod(this, [this, error] {
            writing_ = false;
            // Only measuring again next run is lost: said once, in the log.
            if (!error.isEmpty() && !std::exchange(writeErrorTold_, true))
                qCWarning(lcSound).noquote() << "loudness measurements not kept:" << error;
            if (queue_.isEmpty() && !dirty_)
                emit allMeasured();
            startNext();
        }, Qt::QueuedConnection);
    });
}

} // namespace zv
