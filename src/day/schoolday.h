#pragma once
// The school day without widgets: the source of the schemes (local files or the school server),
// the scheme list and the scheme in use, the options as one Settings value, and the engine's tick
// that rings the bells. Windows render what it signals and send it what the user asks for.
#include "core/bellengine.h"
#include "core/problem.h"
#include "core/programpaths.h"
#include "core/settingsstore.h"
#include "core/soundchoice.h"
#include "day/announcements.h"
#include "day/alarmsignal.h"
#include "day/passwordguard.h"
#include "day/specialdayrules.h"
#include "day/weekgridmodel.h"
#include "link/linktrouble.h"
#include "link/pagefetch.h"

#include <QObject>

namespace zv {

class ServerLink;
class ClassroomStatus;

class SchoolDay : public QObject {
    Q_OBJECT
    // What the strip shows: its two lines, whether it shows them, its arrows; and whether the
    // server's pages can be asked for.
    Q_PROPERTY(QString stripText READ stripText NOTIFY stripTextChanged)
    Q_PROPERTY(bool stripTextShown READ stripTextShown NOTIFY stripTextShownChanged)
    Q_PROPERTY(zv::SchoolDay::Arrows arrows READ arrows NOTIFY arrowsChanged)
    Q_PROPERTY(bool serverPagesOn READ serverPagesOn NOTIFY serverPagesChanged)
    Q_PROPERTY(QString schemeInUse READ schemeInUse NOTIFY schemeInUseChanged)
public:
    // Which pair of scheme arrows the strip shows: the pair drawn for its text colour, or none.
    enum class Arrows { Hidden, ForWhiteText, ForBlackText };
    Q_ENUM(Arrows)

    // Every file is resolved against `programDir`: the executable's folder or --folder.
    // `executable` is what an autostart entry starts: by default this program file.
    SchoolDay(const QString &programDir, SecondTimer::Clock clock, const QString &executable = {}, QObject *parent = nullptr);
    ~SchoolDay() override;

    // Start-up: the voice lists, setting.ini (written on the first start), the folders the
    // program writes into, and the source the options name. Rings from here on.
    void start();

    // The time on the day's clock: the computer's, or a test's.
    QDateTime now() const { return clock_(); }
    const QString &programDir() const { return programDir_; }
    ProgramPaths paths() const { return ProgramPaths(programDir_); }

    // The source of the schemes in use; None until the options are applied.
    Source source() const { return source_; }
    // The list of schemes of the source, for a list view; the day alone changes it.
    QAbstractItemModel *schemeListModel() { return &schemeList_; }
    QStringList schemeNames() const { return schemeList_.stringList(); }
    // The name of the scheme in use, or empty when none is.
    QString schemeInUse() const { return ringing_.inUse ? ringing_.caption : QString(); }
    // Its 1-based place in the list, and what the engine rings of it.
    int schemeNumber() const { return schemeNumber_; }
    const RingingScheme &ringingScheme() const { return ringing_; }
    // The days without bells of the source in use.
    const QList<DayOffPeriod> &daysOff() const { return ringing_.daysOff; }
    // The days without bells of the local source, written to its kanikuly.ini and in force at
    // once. Returns why they were not written, or empty.
    QString setDaysOff(const QList<DayOffPeriod> &periods);
    // The school server's address and port as the applied options give them.
    QString serverAddress() const { return applied_.ip; }
    QString serverPort() const { return applied_.port; }
    // The server is away and its stored copy rings.
    bool onStoredCopy() const;
    // A page of the school server (the timetable or the menu of `date`): its address, the account
    // the server gave at its greeting, and the transfer's limits.
    struct PageRequest {
        QUrl url;
        ServerReply account;
        FetchLimits limits;
    };
    PageRequest pageRequest(ViewerMode mode, const QDate &date) const;
    // The link itself, for tests that set its timing and watch its state; windows ask the day.
    ServerLink &link() { return *link_; }

    // The options in force: those of the settings window's controls, saved or not yet.
    const Settings &settings() const { return settings_; }
    // The options as last saved or loaded, which unsaved changes can go back to.
    const Settings &appliedSettings() const { return applied_; }
    // Options changed and not saved yet: they take effect at once where they can (the players,
    // the arrows' colour), saved or not.
    void setSettings(const Settings &settings);
    // "Сохранить" of the options: they are checked, written to setting.ini, the autostart entry
    // follows them, and they are applied with their source. Returns why they were not saved, or
    // empty; `addressNotice` says why a typed address was not kept.
    QString saveSettings(const Settings &settings, QString *addressNotice = nullptr);

    // The names of the voice files of each bell, as listed at start-up.
    const VoiceNames &voiceNames() const { return voiceNames_; }
    // What a bell plays by: the options' voice choice over the voice lists, the scheme in use.
    SoundChoice soundChoice() const;

    // Where the bells go: the real players, or a recorder in tests. They pass through the signal
    // given by hand, which holds them while it runs.
    void setSound(SoundOut *sound)
    {
        alarm_.setSound(sound);
        engine_.setSound(&alarm_);
    }
    SoundOut *sound() const { return alarm_.sound(); }

    // "Тревога": the signal given by hand, and its sounds' way out.
    AlarmSignal &alarm() { return alarm_; }
    const AlarmSignal &alarm() const { return alarm_; }

    // The week editor's scheme: the scheme chosen in the settings window, being edited.
    WeekGridModel &weekGrid() { return weekGrid_; }
    const WeekGridModel &weekGrid() const { return weekGrid_; }

    // The password that guards quitting, the settings and whatever changes today's bells.
    PasswordGuard &passwordGuard() { return passwordGuard_; }

    // Today's announcements, played between the bells.
    Announcements &announcements() { return announcements_; }

    // The tick runs while a scheme is in use and stops while the list or a scheme is reloaded.
    void setRinging(bool on) { timer_.setEnabled(on); }
    bool ringing() const { return timer_.isEnabled(); }

    // The source of the applied options: the local list is read at once; the server source starts
    // the link, and its list follows when it is in.
    void applySource();
    // Reads the list of the source in use and puts its chosen scheme in use.
    void loadSchemeList();
    // The list's first scheme in use again, as after a scheme's file was written or deleted.
    void ringFromFirstScheme();

    // The schemes of the local source. Each returns what went wrong, for the user, or empty.
    // A new scheme: its empty file first, then the list that names it; a failure leaves both as
    // they were. Appended to the list's end.
    QString addScheme(const QString &name);
    // Writes the week grid's scheme into scheme `name`'s file and marks the grid clean; the list's
    // first scheme then rings.
    QString saveScheme(const QString &name);
    // Removes the scheme at `row` from the list, then deletes its file; if the list cannot be
    // written, nothing is deleted and the bells go on as they were.
    QString deleteScheme(int row);
    // The file scheme `name` is written to and deleted as; empty for a name that would reach
    // outside the source folder or be the list or days-off file.
    QString writableSchemeFile(const QString &name) const;
    // The settings window closed: the scheme chosen in its list (`row`, or -1 to keep the one in
    // use) rings; an empty list says so on the strip.
    void resumeWith(int row);
    // Whether the server's timetable and menu pages can be asked for (the server source).
    bool serverPagesOn() const { return serverPages_; }

    // The strip text, two lines separated by CR LF: the tick's, or a message shown instead.
    QString stripText() const { return stripText_; }
    void showStripText(const QString &text);
    // Whether the strip shows its text at all, and which arrows.
    bool stripTextShown() const { return textShown_; }
    void setStripTextShown(bool shown);
    Arrows arrows() const { return arrows_; }
    // The arrows of the applied text colour, or hidden.
    void showArrows();
    void hideArrows() { setArrows(Arrows::Hidden); }
    // A line of the tray's tooltip, kept by key (the clock, the stored copy, the bell volume);
    // an empty text clears it.
    void setTrayNote(const QString &key, const QString &text) { emit trayNoteChanged(key, text); }
    // Tells the user about a problem, as the presenter shows problems; windows tell theirs here too.
    void tell(const Problem &problem);
    // A line of the journal; a problem writing it is told.
    void journal(const QDateTime &when, const QString &kind, const QString &outcome);

    // The arrows of the strip: the previous or the next scheme of the list, wrapping around.
    void stepScheme(int delta);

    // One tick at `now`, as the timer gives it each second; public for tests and benchmarks.
    void tick(const QDateTime &now);

    // Special days: osobye.ini of the source in use, and today's choice from the tray.
    // The entries as read, in file order; lines naming a scheme not in the list are kept (they
    // ring as usual and are told).
    const QList<SpecialDay> &specialDays() const { return specialDays_.entries(); }
    // The special days of the local source, written to its osobye.ini and in force at once;
    // refused in the server source. Returns why they were not written, or empty.
    QString setSpecialDays(const QList<SpecialDay> &entries);
    // What `date` rings: its kind, the scheme (the one in use where the week's scheme rings, none
    // on a day without bells), the weekday whose row rings, the text and where it comes from.
    // Today's choice from the tray counts for today.
    DayRinging ringingOn(const QDate &date) const;
    DayRinging todaysKind() const { return ringingOn(now().date()); }
    // "Звонки" → "Сегодня": today rings as `kind` (with Scheme the scheme `scheme`, with AsWeekday
    // the row of `weekday`) until midnight, a restart included; DayKind::Usual is "Как обычно".
    // Journalled. The window asks for the password first. Returns why not, or empty.
    QString chooseToday(DayKind kind, const QString &scheme = {}, int weekday = 0);
    // Today's choice from the tray, if one holds.
    std::optional<SpecialDay> todaysChoice() const { return specialDays_.choice(now().date()); }
    // The scheme whose bells ring today: a special day's scheme, else the scheme in use; the
    // journal names it.
    QString schemeRingingNow() const;
    // What this classroom reports to the school server.
    ClassroomStatus &classroomStatus() { return *classroomStatus_; }

signals:
    // The strip text changed, from the tick or from a message.
    void stripTextChanged(const QString &text);
    void stripTextShownChanged(bool shown);
    void arrowsChanged(zv::SchoolDay::Arrows arrows);
    void trayNoteChanged(const QString &key, const QString &text);
    void serverPagesChanged(bool on);
    // Another scheme of the list is in use, or none (an empty name).
    void schemeInUseChanged(const QString &name);
    void settingsChanged(const zv::Settings &settings);
    // The options were saved or loaded (settingsChanged follows every unsaved change too).
    void settingsApplied(const zv::Settings &settings);
    // The list was read: `chosen` is the row of the scheme now in use, -1 for an empty list.
    // `told` is the trouble with that scheme's file already told, so no one tells it again.
    void listLoaded(int chosen, const QString &told);
    // The days without bells were read (kanikuly.ini of the source in use).
    void daysOffLoaded();
    // Something the user should know; see Problem for how it shows.
    void problem(const zv::Problem &problem);
    // After each tick: the next bell due within a few seconds, or none; the players prepare it.
    void upcomingBell(const std::optional<zv::UpcomingBell> &bell);
    // The special days were read or written (osobye.ini of the source in use).
    void specialDaysLoaded();
    // What today rings changed: a new day, a file read or written, the tray's choice.
    void todaysKindChanged(const zv::DayRinging &today);

private:
    // Reads the days without bells of the source in use; a problem with the file is told once,
    // not again at each reload of the same file.
    void loadDaysOff();
    void wireLink();
    // setting.ini read again (the first start writes it), the folders made, its options applied.
    void loadSettings();
    // The options as saved or loaded: the strip and the side panel show or hide by them, the
    // strip takes its text colour, the zero lesson and the server's address take effect.
    void applySettings(const Settings &settings);
    void listVoiceFiles();
    // The list's names and the number of the scheme in use; the engine reads the name.
    void setSchemeNames(const QStringList &names);
    void setSchemeNumber(int number);
    void syncSchemeInUse();
    // Loads scheme `name` of the source into the engine's bell table.
    LoadStatus loadScheme(const QString &name);
    QString listFile() const { return paths().listFile(source_); }
    QString turnScheme(int delta);
    void setArrows(Arrows arrows);
    void setServerPages(bool on);
    // The server source waits without schemes, saying why on the strip.
    void waitWithout(const QString &text);
    void tellServerTrouble(LinkTrouble kind, const QString &text);
    void tellSchemeTrouble(const QString &text);
    // Reads osobye.ini of the source in use, telling its problem once, then plans the days.
    void loadSpecialDays();
    // What the days around `today` ring, for the engine; a Scheme day's table is loaded here.
    void planDays(const QDate &today);

    SecondTimer::Clock clock_;
    QString programDir_;
    AlarmSignal alarm_;
    SettingsStore store_;
    Settings settings_;
    Settings applied_;
    std::array<QStringList, 3> voices_;
    VoiceNames voiceNames_;
    Source source_ = Source::None;
    SchemeListModel schemeList_;
    int schemeNumber_ = 1;        // 1-based position of the scheme in use in the list
    QString schemeToReselect_;    // selected again after the server's list is reloaded
    RingingScheme ringing_;
    BellEngine engine_{ringing_, [this] { return turnScheme(+1); }};
    SecondTimer timer_;
    ServerLink *link_;
    PasswordGuard passwordGuard_;
    WeekGridModel weekGrid_;
    Announcements announcements_;
    TroubleMemory troubles_;
    QString daysOffNote_;                                           // the last problem told about the days-off file
    SpecialDayRules specialDays_;
    QString specialDaysNote_;                                       // the last problem told about osobye.ini
    QString planNote_;                                              // the last problem told about a special day's scheme
    QDate plannedFor_;                                              // the day the plans were made on
    QString stripText_ = QStringLiteral("Перейдите в настройки");   // until a source is applied
    bool textShown_ = true;
    Arrows arrows_ = Arrows::Hidden;
    bool serverPages_ = false;
    ClassroomStatus *classroomStatus_;
};

// The journal's outcome of a bell of a quiet day: "не звучит: тихий день (Экзамен)".
QString quietOutcome(const DayRinging &day);

} // namespace zv
