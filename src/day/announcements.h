#pragma once
// The day's announcements: given now or kept for a time today in obyavleniya.ini, a text spoken
// into a WAV when it is given (not when it plays), handed to the players when due and no bell is
// near. The announcement window only maps its controls to a draft and sends it here.
#include "core/announcement.h"
#include "core/bellengine.h"
#include "core/problem.h"
#include "day/speechrenderer.h"

#include <QObject>
#include <QTime>
#include <optional>

namespace zv {

// What the window gives: a text or a sound file, now or at a time today.
struct AnnouncementDraft {
    QString text;                // spoken when no sound is given
    QString sound;               // a file of sound/announce/ by name, or any file by its full path
    std::optional<QTime> at;     // none: "Сейчас"
};

class Announcements : public QObject {
    Q_OBJECT
public:
    // The first bell within a number of seconds after a second, as the engine sees it.
    using NextBell = std::function<std::optional<UpcomingBell>(const QDateTime &, int)>;
    Announcements(const QString &programDir, SecondTimer::Clock clock, NextBell nextBell,
                  SpeechRenderer::Find findProgram = {}, QObject *parent = nullptr);

    void setOut(AnnouncementOut *out) { out_ = out; }
    // Why nothing may be announced now (a signal runs), or empty: then announcements given now
    // are refused and those due wait.
    using Hold = std::function<QString()>;
    void setHold(Hold hold) { hold_ = std::move(hold); }

    // Start-up: today's kept announcements; those of other days, and those whose time passed
    // while the program was not running, are dropped and journalled; rendered files nobody
    // names any more are removed.
    void load();
    // Today's announcements still to come, by time.
    const QList<Announcement> &kept() const { return kept_; }
    // The recorded announcements of sound/announce/, by name.
    QStringList soundNames() const;
    // The speech engine that speaks texts, or empty when none is installed; then what to install.
    QString speechEngine() const { return renderer_.engineName(); }
    QString speechMissing() const { return speechEngine().isEmpty() ? noSpeechEngineText() : QString(); }
    // A text is being spoken into its file.
    bool preparing() const { return renderer_.busy(); }

    // "Объявить": a text is spoken into its file first; then it plays now or is kept for its time.
    // Returns why it was refused at once, or empty; the outcome follows as accepted() or refused().
    QString announce(const AnnouncementDraft &draft);
    // "Прослушать": the text spoken, or the sound, played once without chime or ducking.
    QString preview(const AnnouncementDraft &draft);
    // Removes the kept announcement at `row`; returns why it could not, or empty.
    QString remove(int row);

    // Each second, after the engine's tick: due announcements go to the players unless a bell is near.
    void tick(const QDateTime &now);

signals:
    void keptChanged();
    void preparingChanged(bool on);
    // The announcement given was taken ("Объявление в 10:45 сохранено", "Объявление звучит").
    void accepted(const QString &note);
    void refused(const QString &why);
    // Something the user should know that no window asked for (the kept file's trouble).
    void problem(const zv::Problem &problem);
    // A line for the journal.
    void journal(const QDateTime &when, const QString &kind, const QString &outcome);

private:
    struct Request {
        AnnouncementDraft draft;
        bool preview = false;
        QString file;   // relative to the program folder once ready
    };
    QString start(const AnnouncementDraft &draft, bool preview);
    void ready(const QString &absoluteFile);
    void failed(const QString &why);
    // Copies a sound chosen elsewhere into obyavleniya/, so the kept file names only its folders.
    QString copyIn(const QString &file, QString *error) const;
    QString newFileName(const QString &suffix) const;
    QString absolute(const QString &relative) const;
    int lengthOf(const QString &relative) const;
    QString save(const QList<Announcement> &list);
    void playDue(const QDateTime &now);
    void setPreparing(bool on);

    QString programDir_;
    SecondTimer::Clock clock_;
    NextBell nextBell_;
    SpeechRenderer renderer_;
    AnnouncementOut *out_ = nullptr;
    Hold hold_;
    QList<Announcement> kept_;
    QList<Announcement> due_;             // waiting for a bell to pass
    std::optional<Request> request_;      // being prepared
    bool waitingTold_ = false;
    mutable int fileCounter_ = 0;
};

} // namespace zv
