#pragma once
// The school day without widgets: the values every part shares (the scheme list, the scheme in
// use, its bell table), the options as one Settings value, and the engine's tick that rings the
// bells. Windows render what it signals and send it what the user asks for.
#include "core/bellengine.h"
#include "core/settingsfile.h"
#include "core/shared.h"

#include <QObject>

namespace zv {

class SchoolDay : public QObject {
    Q_OBJECT
public:
    SchoolDay(SecondTimer::Clock clock, QObject *parent = nullptr);

    Shared &shared() { return shared_; }
    const Shared &shared() const { return shared_; }

    // The options in force: those of the settings window's controls, saved or not yet.
    const Settings &settings() const { return settings_; }
    void setSettings(const Settings &settings);

    // Where the bells go: the real players, or a recorder in tests.
    void setSound(SoundOut *sound) { engine_.setSound(sound); }
    SoundOut *sound() const { return engine_.sound(); }

    // The tick runs while a scheme is in use and stops while the list or a scheme is reloaded.
    void setRinging(bool on) { timer_.setEnabled(on); }
    bool ringing() const { return timer_.isEnabled(); }

    // The options as saved or loaded: the strip and the side panel show or hide by them.
    void applySettings(const Settings &settings);

    // The strip text, two lines separated by CR LF: the tick's, or a message shown instead.
    QString stripText() const { return stripText_; }
    void showStripText(const QString &text);

    // The arrows of the strip: the previous or the next scheme of the list, wrapping around.
    void stepScheme(int delta);

    // One tick at `now`, as the timer gives it each second; public for tests and benchmarks.
    void tick(const QDateTime &now);

signals:
    // The tick wrote the strip text (every second, changed or not: the strip comes back to the
    // front on it when it may).
    void tickTextShown(const QString &text);
    // The strip text changed, from the tick or from a message.
    void stripTextChanged(const QString &text);
    void settingsChanged(const Settings &settings);
    // The options were saved or loaded (settingsChanged follows every unsaved change too).
    void settingsApplied(const Settings &settings);
    // Something the user should see without anyone having to answer.
    void problem(const QString &text);
    // After each tick: the next bell due within a few seconds, or none; the players prepare it.
    void upcomingBell(const std::optional<zv::UpcomingBell> &bell);

private:
    Shared shared_;
    Settings settings_;
    BellEngine engine_{shared_};
    SecondTimer timer_;
    QString stripText_ = QStringLiteral("Перейдите в настройки");   // until a source is applied
};

} // namespace zv
