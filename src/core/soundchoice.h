#pragma once
// Which file a bell plays: a voice announcement (the picked one or a random one) or the bell file.
#include "core/tick.h"

#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <array>

namespace zv {

// The items of the tray's "Подать звонок": the caption and the bell each rings now.
struct HandBell {
    const char *caption;   // UTF-8
    Bell bell;
};
constexpr std::array<HandBell, 3> kHandBells{{{"Начало урока", Bell::Begin}, {"Перемена", Bell::Break}, {"Окончание уроков", Bell::End}}};
// Added to the journal's outcome for a bell given by hand.
inline QString byHandNote() { return QStringLiteral("; подан вручную"); }


// What the settings window holds for one kind.
struct VoiceChoice {
    bool chosen = false;     // "Выбранное"
    bool random = false;     // "Случайное"
    int picked = -1;         // the picker's current index
    QString pickedText;      // the picker's text
    QStringList voices;      // the voice list: full paths
};

struct SoundChoice {
    QString programDir;
    bool voice = true;           // "Голос", else "Звонок"
    bool breakInstead = false;   // "Перемена вместо окончания уроков"
    int schemeNumber = 1;        // scheme in use, 1-based
    int schemeCount = 1;
    std::array<VoiceChoice, 3> kinds;
};

// Draws a number in 0..n-1. Seeded once per run from the high-resolution clock.
class SignalDraw {
public:
    SignalDraw();
    explicit SignalDraw(quint64 seed) : gen_(seed) {}
    int operator()(int n) { return n > 0 ? int(gen_.bounded(quint32(n))) : 0; }

private:
    QRandomGenerator64 gen_;
};

// The voice kind played for a bell: with "Перемена вместо окончания уроков" the end of lessons
// of any scheme but the last one announces a break.
Bell voiceKindFor(Bell kind, const SoundChoice &c);

// The file of the bell `kind`, or empty when there is none to play (an empty voice folder).
// "Выбранное" plays the voice-list line under the picker's entry, so a file in a subfolder plays
// from where it lies; a picker that does not match its list (it never should) falls back to the
// voice folder plus the picked name.
QString chooseSignalFile(Bell kind, const SoundChoice &c, SignalDraw &draw);

// Why a file cannot be handed to a player (missing, not a regular file, unreadable), or empty.
QString unplayable(const QString &file);

// The file a bell plays. A voice that cannot be played gives way to the kind's bell file, so a
// voice deleted after start-up still rings a bell.
struct SignalPick {
    QString file;           // to play; empty when there is none (an empty voice folder)
    QString missingVoice;   // the voice file the bell stands in for
    QString why;            // why that voice cannot be played
};
SignalPick pickSignalFile(Bell kind, const SoundChoice &c, SignalDraw &draw);

// What the settings window and the tray say while "Оповещение" is ticked at announcement
// volume 0 (a fresh install's volume), or empty.
QString inaudibleNote(bool announce, int volume);

// The file the preview button of `kind` plays: the bell file with "Звонок", else the picker's
// voice; empty when there is none.
QString previewFile(Bell kind, const SoundChoice &c);

} // namespace zv
