#pragma once
// setting.ini as the program keeps it: read with its defaults, written on the first start and
// saved atomically; the folders the program writes into; the autostart entry; the checks of the
// server's address and port.
#include "core/programpaths.h"
#include "core/settingsfile.h"

#include <array>

namespace zv {

// The options as they will be saved, after the checks of the server's address and port.
struct SettingsCheck {
    Settings settings;       // a port that is no number and an address that is no IPv4 address cleared
    QString refusal;         // why the options cannot be saved at all, or empty
    QString addressNotice;   // why the typed address was not kept, or empty
};
SettingsCheck checkSettings(const Settings &settings);

// The voice file names of each kind ("begin", "peremena", "end"), as the pickers list them.
using VoiceNames = std::array<QStringList, 3>;

// The options before setting.ini is read, which a fresh program folder gets: `current` with the
// voices as freshly listed, none picked for the lesson start and the break, the first one for the
// end of lessons.
Settings firstStartSettings(Settings current, const VoiceNames &voices);
// The options as read, in force: a colour line that names none keeps the colour of `current`,
// and each kind's voice is the last of its list with the stored name, else the list's first.
Settings settingsInForce(Settings read, const Settings &current, const VoiceNames &voices);
// The position in `names` of the voice the options name (see settingsInForce); -1 for an empty list.
int voiceIndex(const QStringList &names, const QString &stored);

struct SettingsLoad {
    Settings settings;      // as read, or `current` when the file could not be read
    QStringList problems;   // each told in a message of its own
    bool written = false;   // setting.ini was missing and has been written: the first start
};

class SettingsStore {
public:
    SettingsStore(const QString &programDir, QString executable);

    // Reads setting.ini and makes the folders the program writes into. A missing file is the
    // first start: `current` is written and read back. A file that cannot be read or written
    // leaves `current` in force and says why.
    SettingsLoad load(const Settings &current) const;
    // Writes setting.ini atomically; returns why it was not saved, or empty.
    QString save(const Settings &settings) const;
    // The program folder's autostart entry, on or off; returns why that failed, or empty.
    QString applyAutostart(bool on) const;

private:
    ProgramPaths paths_;
    QString executable_;
};

} // namespace zv
