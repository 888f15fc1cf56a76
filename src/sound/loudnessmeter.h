#pragma once
// Measures a sound file's loudness: decoded by Qt Multimedia, measured by libebur128 (EBU R128
// integrated loudness and true peak) and by its plain RMS and sample peak.
#include "core/loudness.h"

#include <atomic>
#include <optional>

namespace zv {

// A decoder that delivers nothing for this long has stalled: the file counts as unreadable.
constexpr int kMeasureStallMs = 10000;

// Decodes the whole file on the calling thread, which must not be the bells' (it runs an event
// loop of its own until the decoder is done). Returns nothing when `cancel` was set meanwhile.
std::optional<LoudnessFigures> measureLoudness(const QString &file, const std::atomic_bool *cancel = nullptr);

} // namespace zv
