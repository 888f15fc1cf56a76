#pragma once
// "Выравнивать громкость": every sound file measured once in the background, the measurements
// kept in loudness.ini, and the gain each file plays at. Measuring never runs on the bells'
// thread and gives way while a bell is near; a file not measured yet plays at its plain volume.
#include "core/loudness.h"

#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <functional>

namespace zv {

class Levelling : public QObject {
    Q_OBJECT
public:
    // The measurements are kept in `programDir`'s loudness.ini.
    explicit Levelling(const QString &programDir, QObject *parent = nullptr);
    // Waits for the file being measured, which gives up at once.
    ~Levelling() override;

    // The figures of `file` as it is now, or none: then it is measured in the background.
    std::optional<LoudnessFigures> figures(const QString &file);
    // The gain `file` plays at in `role`: 0 dB with levelling off or while it is not measured.
    double gainDb(const QString &file, SoundRole role, bool on);
    // Measures those of `files` that are not measured as they are now, in turn; `first` puts
    // them before the files already waiting (the bells before the music).
    void measure(const QStringList &files, bool first = false);
    // No file starts measuring for `ms` from now, and one being measured gives up and waits:
    // a bell is near, and the decoder must not take the processor from it.
    void holdFor(int ms);
    // The same until setPaused(false): while the bell player warms up and measures its onset.
    void setPaused(bool paused);
    // Asked before each file: measuring starts only while `mayMeasure` says so (the bells are
    // quiet), and looks again every kRetryMs.
    void setMayMeasure(std::function<bool()> mayMeasure) { mayMeasure_ = std::move(mayMeasure); }
    static constexpr int kRetryMs = 1000;
    // Every file asked for is measured and the measurements are written.
    bool idle() const { return queue_.isEmpty() && !busy_ && !writing_; }

signals:
    void measured(const QString &file);
    // Every file asked for is measured, and loudness.ini is written.
    void allMeasured();

private:
    void startNext();
    void onMeasured(const LoudnessKey &key, const std::optional<LoudnessFigures> &f);
    void writeCache();

    QString cacheFile_;
    LoudnessCache cache_;
    QStringList queue_;
    QSet<QString> queued_;
    QString measuring_;
    bool busy_ = false;
    bool writing_ = false;
    bool dirty_ = false;
    bool writeErrorTold_ = false;
    bool paused_ = false;
    std::function<bool()> mayMeasure_;
    std::atomic_bool cancel_ = false;
    QTimer hold_;
    QThreadPool pool_;
};

} // namespace zv
