/*
 * Runs the bell day: it loads the schemes, days off and special days from the local folder or the
 * server's copy, and keeps what the bells go by in ringing_. start() leads through loadSettings()
 * to applySource(), which reads local files at once or starts the link, whose signals later call
 * loadSchemeList(). From then on tick() plans each new date, lets the engine work and journals the
 * outcome. Editing methods write to disk before they change memory and return an error text, empty
 * on success. Whatever changes the list, the days off or the special days must be followed by
 * planDays().
 */
#include "day/schoolday.h"

#include "core/journal.h"
#include "core/logging.h"
#include "core/schemes.h"
#include "core/textfile.h"
#include "core/voicefiles.h"
#include "day/classroomstatus.h"
#include "link/serverlink.h"

#include <QCoreApplication>

namespace zv {

namespace {
// The key under which the tray note is both set and cleared, so all uses must share it.
const QString kStoredCopyNote = QStringLiteral("stored copy");
// The strip's texts while the server source has no schemes.
const QString kNoServerData = QStringLiteral("Не указаны данные сервера\r\nПроверьте настройки");
// resumeWith() compares the strip with these texts, so they must be shown through the same
// constants.
const QString kWaitingForServer = QStringLiteral("Ожидание подключения ...\r\nПроверьте настройки");
}

// The clock parameter is moved into timer_, so a member initialized after that must take the kept
// clock_, as announcements_ does.
SchoolDay::SchoolDay(const QString &programDir, SecondTimer::Clock clock, const QString &executable, QObject *parent)
    : QObject(parent),
      clock_(clock),
      programDir_(programDir),
      alarm_(*this, clock),
      store_(programDir, executable.isEmpty() ? QCoreApplication::applicationFilePath() : executable),
      timer_(std::move(clock)),
      passwordGuard_(ProgramPaths(programDir).passwordFile()),
      announcements_(programDir, clock_, [this](const QDateTime &second, int seconds) {
          // With no scheme in use there is no bell for an announcement to make way for, whatever
          // the engine last had.
          return ringing_.inUse ? engine_.upcomingAfter(second, seconds) : std::nullopt;
      }),
      specialDays_(programDir)
{
    connect(&announcements_, &Announcements::problem, this, &SchoolDay::tell);
    connect(&announcements_, &Announcements::journal, this, &SchoolDay::journal);
    announcements_.setHold([this] { return alarm_.running() ? QStringLiteral("идёт тревога") : QString(); });
    // Made before wireLink() and ClassroomStatus, which both connect to it.
    link_ = new ServerLink(programDir, this);
    connect(&timer_, &SecondTimer::timeout, this, &SchoolDay::tick);
    // Slots run in the order they were connected. Wired before ClassroomStatus, the day has loaded
    // a new list by the time the reporter is asked for a report.
    wireLink();
    classroomStatus_ = new ClassroomStatus(*this);
}

SchoolDay::~SchoolDay() = default;

void SchoolDay::start()
{
    // The order matters: settling the settings needs the voice names, and today's choice must be
    // in before loadSettings(), which ends in planning the day.
    listVoiceFiles();
    specialDays_.loadChoice(now().date());
    setSettings(firstStartSettings(settings_, voiceNames_));
    loadSettings();
    announcements_.load();
}

void SchoolDay::listVoiceFiles()
{
    for (int k = 0; k < 3; ++k) {
        voices_[k] = listFilesUnder(paths().voiceDir(bellName(kBells[k])), programDir_,
                                    [] { QCoreApplication::processEvents(); });
        // Names and paths share their index: soundChoice() finds a voice by its name and hands
        // over the paths beside it, so neither list may be sorted or filtered alone.
        voiceNames_[k].clear();
        for (const QString &f : std::as_const(voices_[k]))
            voiceNames_[k] << lastPathPart(f);
    }
}

void SchoolDay::loadSettings()
{
    // The autostart entry is touched here only when the settings file was just written; a plain
    // read leaves it as it is.
    const SettingsLoad l = store_.load(settings_);
    if (l.written)
        if (const QString err = store_.applyAutostart(l.settings.autostart); !err.isEmpty())
            tell({Problem::Kind::Message, err, QStringLiteral("автозапуск")});
    applySettings(settingsInForce(l.settings, settings_, voiceNames_));
    qCInfo(lcDay) << "options" << (l.written ? "written on the first start" : "read") << "from" << paths().settingsFile();
    for (const QString &p : l.problems)
        tell({Problem::Kind::Message, p, paths().settingsFile()});
    // Last, because the source, address and port are taken from the settings just applied.
    applySource();
}

// Returns why the settings were refused or not saved, or empty. The address notice is filled in
// even when they are refused.
QString SchoolDay::saveSettings(const Settings &settings, QString *addressNotice)
{
    const SettingsCheck check = checkSettings(settings);
    if (addressNotice)
        *addressNotice = check.addressNotice;
    if (!check.refusal.isEmpty())
        return check.refusal;
    // After a successful save the bells stay off only until loadSettings() reaches applySource().
    // If the server was and remains the source and a scheme is in use, they go on again there.
    setRinging(false);
    if (const QString err = store_.save(check.settings); !err.isEmpty()) {
        if (ringing_.inUse)
            setRinging(true);   // nothing changed: the bells go on
        return err;
    }
    qCInfo(lcDay) << "options saved";
    if (const QString err = store_.applyAutostart(check.settings.autostart); !err.isEmpty())
        tell({Problem::Kind::Message, err, QStringLiteral("автозапуск")});
    // Read back as a start reads them: applied once, with their source.
    loadSettings();
    return {};
}

// Changes the settings shown without putting them into force; applySettings() does both. An equal
// value emits nothing.
void SchoolDay::setSettings(const Settings &settings)
{
    if (settings == settings_)
        return;
    settings_ = settings;
    emit settingsChanged(settings_);
}

void SchoolDay::applySettings(const Settings &settings)
{
    setSettings(settings);
    // settings_ may run ahead with choices not yet saved. applied_ keeps the last ones loaded, and
    // the server address and port are read from it.
    applied_ = settings;
    if (!settings.music && sound())
        sound()->stopMusic();
    ringing_.zeroLesson = settings.zeroLesson ? 1 : 0;
    weekGrid_.setZeroLesson(ringing_.zeroLesson);
    emit settingsApplied(settings);
}

SoundChoice SchoolDay::soundChoice() const
{
    SoundChoice c;
    c.programDir = programDir_;
    c.voice = settings_.voice;
    c.breakInstead = settings_.breakInstead;
    c.schemeNumber = schemeNumber_;
    c.schemeCount = schemeList_.rowCount();
    for (int k = 0; k < 3; ++k) {
        // The settings hold a file name, the choice needs its row. A file no longer in the folder
        // gives a negative row and an empty name.
        const int at = voiceIndex(voiceNames_[k], settings_.sound[k]);
        c.kinds[k] = {settings_.chosen[k], !settings_.chosen[k], at, at < 0 ? QString() : voiceNames_[k].at(at), voices_[k]};
    }
    return c;
}

void SchoolDay::applySource()
{
    // A refresh of the server source never stops the bells: the schemes loaded from server/ ring
    // until the new ones are all in.
    const bool keepRinging = !settings_.local && source_ == Source::Server && ringing_.inUse;
    // keepRinging was worked out while source_ still named the old source; setting source_ earlier
    // would make a change from local to server look like a refresh.
    setRinging(keepRinging);
    qCInfo(lcDay) << "source:" << (settings_.local ? "local" : "server") << (keepRinging ? "(refresh, the bells go on)" : "");
    // The server's schemes are the server's: the grid only shows them.
    weekGrid_.setEditable(settings_.local);
    if (!settings_.local) {
        source_ = Source::Server;
        // Read-only from now on, not only once the server's list is in.
        loadDaysOff();
        // Emptying the list also takes the scheme out of use. On a refresh it stays, and so do the
        // bells.
        if (!keepRinging)
            setSchemeNames({});
        // After the days off, because this ends in planDays(), which weighs both.
        loadSpecialDays();
        setServerPages(true);
        link_->start(applied_.ip, applied_.port, keepRinging);
        return;
    }
    link_->stop();
    setTrayNote(kStoredCopyNote, {});
    // A scheme remembered from the server's list must not be picked in the local one.
    schemeToReselect_.clear();
    source_ = Source::Local;
    setServerPages(false);
    loadSchemeList();
}

void SchoolDay::loadSchemeList()
{
    setRinging(false);
    // Nothing of the old list is in use while the new one is read, so a failed read leaves no
    // stale scheme behind.
    setSchemeNames({});
    weekGrid_.clear();
    const SchemeListFile f = readSchemeList(listFile(), ringing_.listTexts);
    if (!f.error.isEmpty())
        tell({Problem::Kind::Message, f.error, listFile()});
    // The server link tells about the names it refused, once; the user's own list is told here.
    if (!f.refusedNote.isEmpty() && source_ != Source::Server)
        tell({Problem::Kind::Message, f.refusedNote, listFile()});
    // Kept because addScheme() and deleteScheme() write the list back with these texts around the
    // new names.
    ringing_.listTexts = f.texts;
    setSchemeNames(f.names);
    loadDaysOff();
    loadSpecialDays();

    // An empty list leaves the bells off, and -1 tells listeners that no row is chosen.
    if (f.names.isEmpty()) {
        hideArrows();
        showStripText(QStringLiteral("Список звонков пуст"));
        setStripTextShown(true);
        emit listLoaded(-1, {});
        return;
    }
    // The colour chosen in the settings, even before they are saved.
    setArrows(settings_.colour == TextColour::Black ? Arrows::ForBlackText : Arrows::ForWhiteText);
    const int chosen = chooseScheme(f.names, schemeToReselect_);
    // chooseScheme() gives a row from 0 while schemeNumber_ counts from 1: row 2 becomes number 3.
    // The number goes in first, as it sets the caption logged next.
    setSchemeNumber(chosen + 1);
    qCInfo(lcDay).noquote() << "list of" << f.names.size() << "schemes read; in use:" << ringing_.caption;
    const LoadStatus st = loadScheme(f.names[chosen]);
    emit listLoaded(chosen, st.error);
    if (!st.error.isEmpty())
        tellSchemeTrouble(st.error);
    setRinging(true);
}

// Reads the first scheme's table from disk again and rings by it, whichever scheme was in use
// before. An empty list changes nothing.
void SchoolDay::ringFromFirstScheme()
{
    if (schemeList_.rowCount() == 0)
        return;
    setSchemeNumber(1);
    const LoadStatus st = loadScheme(ringing_.caption);
    if (!st.error.isEmpty())
        tellSchemeTrouble(st.error);
    planDays(now().date());   // a special day's scheme may be the one written
    setRinging(true);
}

namespace {
// The file a scheme may be written to or deleted as: inside the source folder, never the list.
QString writableFile(const ProgramPaths &paths, Source source, const QString &name)
{
    // A scheme named like one of these three files would overwrite it. The empty path makes
    // callers refuse the name, or skip the deletion.
    return namesListFile(name) || namesDaysOffFile(name) || namesSpecialDaysFile(name) ? QString()
                                                                                       : paths.schemeFile(source, name);
}
} // namespace

QString SchoolDay::addScheme(const QString &name)
{
    const QString path = writableFile(paths(), source_, name);
    // The file comes before the list, so the list never names a scheme whose file could not be
    // made. If the list then fails, the new file is deleted again.
    QString err = path.isEmpty() ? schemeNameProblem(name) : createSchemeFile(path);
    if (!err.isEmpty())
        return QStringLiteral("Расписание не создано.\n") + err;
    const QStringList names = schemeList_.stringList() << name;
    err = writeAnsiLines(listFile(), schemeListLines(ringing_.listTexts, names));
    if (!err.isEmpty()) {
        deleteSchemeFile(path);
        return QStringLiteral("Расписание не создано.\n") + err;
    }
    ringing_.listTexts.fillDefaults();
    const int row = schemeList_.rowCount();
    schemeList_.insertRows(row, 1);
    schemeList_.setData(schemeList_.index(row), name);
    // Rows put straight into the model do not update the scheme in use. If the list was empty and
    // the number stood at 1, the new scheme comes into use here.
    syncSchemeInUse();
    // A special day may name the scheme just added, and can be matched to it from now on.
    planDays(now().date());
    return {};
}

QString SchoolDay::saveScheme(const QString &name)
{
    const QString path = writableFile(paths(), source_, name);
    // Taken once, so what is written to the file and what is marked as saved are the same table.
    const SchemeTable written = weekGrid_.savedScheme();
    const QString err = path.isEmpty() ? schemeNameProblem(name) : saveSchemeFile(path, written);
    if (!err.isEmpty())
        return QStringLiteral("Расписание не сохранено.\n") + err;
    weekGrid_.markSaved(written);
    ringFromFirstScheme();
    return {};
}

QString SchoolDay::deleteScheme(int row)
{
    QStringList names = schemeList_.stringList();
    // A row outside the list is nothing to do, not an error, so the text is empty.
    if (row < 0 || row >= names.size())
        return {};
    const QString name = names.takeAt(row);
    setRinging(false);
    // The list first: if it cannot be written, nothing is deleted.
    const QString err = writeAnsiLines(listFile(), schemeListLines(ringing_.listTexts, names));
    if (!err.isEmpty()) {
        if (ringing_.inUse)
            setRinging(true);
        return QStringLiteral("Расписание не удалено.\n") + err;
    }
    ringing_.listTexts.fillDefaults();
    if (names.isEmpty()) {
        hideArrows();
        setStripTextShown(false);
    }
    // The list on disk no longer names the scheme, so a file that cannot be deleted is told about
    // and the row still goes.
    if (const QString path = writableFile(paths(), source_, name); !path.isEmpty())
        if (const QString e = deleteSchemeFile(path); !e.isEmpty())
            tell({Problem::Kind::Message, e, path});
    schemeList_.removeRows(row, 1);
    // Later rows move up under an unchanged number: with A, B, C and number 2, deleting B puts C
    // in use. The bells stay off after a deletion; resumeWith() can switch them on.
    syncSchemeInUse();
    weekGrid_.clear();
    planDays(now().date());
    return {};
}

QString SchoolDay::writableSchemeFile(const QString &name) const
{
    return writableFile(paths(), source_, name);
}

// Brings back strip, arrows and bells. A negative row keeps the current scheme number, while row 0
// selects number 1.
void SchoolDay::resumeWith(int row)
{
    setStripTextShown(true);
    if (schemeList_.rowCount() > 0) {
        showArrows();
        if (row >= 0)
            setSchemeNumber(row + 1);
        const LoadStatus st = loadScheme(ringing_.caption);
        if (!st.error.isEmpty())
            tellSchemeTrouble(st.error);
        setRinging(true);
        return;
    }
    hideArrows();
    const QStringList kept{QStringLiteral("Ожидание подключения ..."), kNoServerData, kWaitingForServer};
    // The texts about the server say more than an empty list does, so they are left standing.
    if (!kept.contains(stripText_))
        showStripText(QStringLiteral("Список звонков пуст"));
}

void SchoolDay::loadDaysOff()
{
    // The server's copy is named as the school knows it, not by where it is stored.
    const QString where = source_ == Source::Server ? ProgramPaths::daysOffFileName() + QStringLiteral(" на сервере")
                                                    : QString();
    const DaysOffFile f = readDaysOff(paths().daysOffFile(source_), where);
    ringing_.daysOff = f.periods;
    // A read error goes before the note on bad lines; only one of them is told.
    const QString note = !f.error.isEmpty() ? f.error : f.badLinesNote;
    // Told at every start on every classroom: a notice that goes by itself, not a box to answer.
    if (!note.isEmpty() && note != daysOffNote_)
        tell({Problem::Kind::Notice, note, paths().daysOffFile(source_)});
    // Remembered even when empty, so a fault that was mended and comes back is told again.
    daysOffNote_ = note;
    emit daysOffLoaded();
}

void SchoolDay::setServerPages(bool on)
{
    if (on == serverPages_)
        return;
    serverPages_ = on;
    emit serverPagesChanged(on);
}

// tick() may pass a text every second, so an unchanged one must not emit.
void SchoolDay::showStripText(const QString &text)
{
    if (text == stripText_)
        return;
    stripText_ = text;
    emit stripTextChanged(text);
}

void SchoolDay::setStripTextShown(bool shown)
{
    if (shown == textShown_)
        return;
    textShown_ = shown;
    emit stripTextShownChanged(shown);
}

// Goes by the colour in force, while loadSchemeList() takes the one chosen in the settings window.
void SchoolDay::showArrows()
{
    setArrows(applied_.colour == TextColour::Black ? Arrows::ForBlackText : Arrows::ForWhiteText);
}

void SchoolDay::setArrows(Arrows arrows)
{
    if (arrows == arrows_)
        return;
    arrows_ = arrows;
    emit arrowsChanged(arrows);
}

void SchoolDay::stepScheme(int delta)
{
    if (const QString err = turnScheme(delta); !err.isEmpty())
        tellSchemeTrouble(err);
}

// Each problem is logged as well as emitted; ClassroomStatus listens too and puts the last one
// into its report.
void SchoolDay::tell(const Problem &p)
{
    qCWarning(lcDay).noquote() << (p.where.isEmpty() ? QString() : p.where + QStringLiteral(": ")) + p.text;
    emit problem(p);
}

void SchoolDay::tellSchemeTrouble(const QString &text)
{
    tell({Problem::Kind::Message, text, QStringLiteral("схема")});
}

QString SchoolDay::turnScheme(int delta)
{
    const int count = schemeList_.rowCount();
    if (count == 0)
        return {};
    // Wraps at both ends: with 5 schemes, 5 + 1 gives 1 and 1 - 1 gives 5. A longer step also
    // stops at the end it wraps to: 4 + 3 gives 1, not 2.
    int number = schemeNumber_ + delta;
    if (number < 1)
        number = count;
    else if (number > count)
        number = 1;
    setSchemeNumber(number);
    qCInfo(lcDay).noquote() << "scheme in use:" << ringing_.caption;
    return loadScheme(ringing_.caption).error;
}

void SchoolDay::setSchemeNames(const QStringList &names)
{
    schemeList_.setStringList(names);
    syncSchemeInUse();
}

void SchoolDay::setSchemeNumber(int number)
{
    schemeNumber_ = number;
    syncSchemeInUse();
}

// Works out ringing_.inUse and the caption from the number and the list, so it must follow every
// change to either. Number 0, or 4 with 3 schemes, means none in use. Moving to another row with
// the same name emits nothing.
void SchoolDay::syncSchemeInUse()
{
    const QString before = schemeInUse();
    ringing_.inUse = schemeNumber_ >= 1 && schemeNumber_ <= schemeList_.rowCount();
    ringing_.caption = ringing_.inUse ? schemeList_.stringList().at(schemeNumber_ - 1) : QString();
    if (schemeInUse() != before)
        emit schemeInUseChanged(schemeInUse());
}

LoadStatus SchoolDay::loadScheme(const QString &name)
{
    const QString path = paths().schemeFile(source_, name);
    // A name that gives no path is reported without touching the table already loaded.
    if (path.isEmpty())
        return {false, QStringLiteral("Недопустимое имя схемы: %1").arg(name)};
    return loadBellTable(ringing_.bellTable, path);
}

QString SchoolDay::setDaysOff(const QList<DayOffPeriod> &periods)
{
    if (source_ != Source::Local)
        return QStringLiteral("Дни без звонков сервера меняются только на сервере.");
    // Written first, so a failed write leaves the days in force as they were.
    if (const QString err = writeDaysOff(paths().daysOffFile(source_), periods); !err.isEmpty())
        return err;
    ringing_.daysOff = periods;
    // Planned first, so whoever hears of the new days reads them in force.
    planDays(now().date());
    emit daysOffLoaded();
    return {};
}

bool SchoolDay::onStoredCopy() const
{
    return link_->onStoredCopy();
}

SchoolDay::PageRequest SchoolDay::pageRequest(ViewerMode mode, const QDate &date) const
{
    const ServerReply &account = link_->credentials();
    return {pageUrl(applied_.ip, account.portHttp, mode, date), account, link_->limits(PageFetch::kMaxPageBytes)};
}

// The entry carries the scheme ringing now, which on a special day is that day's own. A failed
// write is told, not returned.
void SchoolDay::journal(const QDateTime &when, const QString &kind, const QString &outcome)
{
    const QString err = Journal(programDir_).append({when, schemeRingingNow(), kind, {}, outcome});
    if (!err.isEmpty())
        tell({Problem::Kind::Message, err, QStringLiteral("журнал")});
}

void SchoolDay::waitWithout(const QString &text)
{
    hideArrows();
    showStripText(text);
    setStripTextShown(true);
    setRinging(false);
}

// troubles_ decides for each kind whether it is told this time; the link's troubleGone reaches it
// as allGone().
void SchoolDay::tellServerTrouble(LinkTrouble kind, const QString &text)
{
    if (troubles_.tell(kind))
        tell({Problem::Kind::Server, text, QStringLiteral("сервер: %1").arg(int(kind))});
}

void SchoolDay::wireLink()
{
    connect(link_, &ServerLink::noServerData, this, [this] {
        hideArrows();
        showStripText(kNoServerData);
    });
    connect(link_, &ServerLink::waiting, this, [this] { waitWithout(kWaitingForServer); });
    connect(link_, &ServerLink::listMissing, this, [this] { waitWithout(QStringLiteral("Список звонков отсутствует на сервере")); });
    // The scheme in use is selected again in the new list.
    connect(link_, &ServerLink::refreshing, this,
            [this] { schemeToReselect_ = schemeInUse(); });
    connect(link_, &ServerLink::listStored, this, [this] {
        // A fresh list ends the use of the stored copy, so its tray note goes. storedCopyLoaded
        // loads the list the same way but leaves the note alone.
        setTrayNote(kStoredCopyNote, {});
        loadSchemeList();
    });
    connect(link_, &ServerLink::storedCopyLoaded, this, &SchoolDay::loadSchemeList);
    connect(link_, &ServerLink::storedCopyInUse, this, [this](const QDateTime &when) {
        const QString note = QStringLiteral("Сервер недоступен. Звонки идут по сохраненной копии расписания от %1.")
                                 .arg(when.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
        // The tray note is set each time, while the message goes through troubles_. The note stays
        // until a list is stored or the source becomes local.
        setTrayNote(kStoredCopyNote, note);
        tellServerTrouble(LinkTrouble::Unreachable, note);
    });
    connect(link_, &ServerLink::trouble, this, [this](LinkTrouble kind, const QString &text) {
        tellServerTrouble(kind, text + QStringLiteral("\nЗвонки идут по уже загруженному расписанию."));
    });
    connect(link_, &ServerLink::troubleGone, this, [this] { troubles_.allGone(); });
    connect(link_, &ServerLink::problem, this,
            [this](const QString &text) { tell({Problem::Kind::Notice, text, QStringLiteral("сервер")}); });
}

void SchoolDay::tick(const QDateTime &now)
{
    // At start and at midnight the day's kind is decided before its first second rings.
    if (now.date() != plannedFor_)
        planDays(now.date());
    const TickReport r = engine_.tick(now, {settings_.announce, settings_.inTurn});
    if (r.text)
        showStripText(*r.text);
    for (const QString &e : r.errors)
        tellSchemeTrouble(e);
    if (r.silentDay)
        journal(now, QStringLiteral("день без звонков"), *r.silentDay);
    if (r.specialDay)
        journal(now, QStringLiteral("особый день"), *r.specialDay);
    // Journaled under the bell's own second and its own date's kind. On a tick at 00:00:01 a bell
    // due at 23:59:59 is explained by yesterday's plan, not today's.
    for (const UpcomingBell &b : r.quietBells)
        journal(b.due, bellName(b.kind), quietOutcome(ringingOn(b.due.date())));
    // A bell held by a signal is not prepared either: it would sound before its second.
    emit upcomingBell(alarm_.running() ? std::nullopt : r.upcoming);
    // After the bells of this second, so an announcement due with one plays after it.
    announcements_.tick(now);
}

QString quietOutcome(const DayRinging &day)
{
    // For a choice made today the reason is its origin, otherwise the day's own text. A text X
    // gives the outcome with "(X)" after it; an empty one adds no brackets.
    const QString why = day.origin == DayOrigin::TodayChoice ? dayOriginText(day.origin) : day.text;
    return QStringLiteral("не звучит: тихий день") + (why.isEmpty() ? QString() : QStringLiteral(" (") + why + QLatin1Char(')'));
}

void SchoolDay::loadSpecialDays()
{
    const QString note = specialDays_.load(source_, schemeNames());
    // Told at every start on every classroom, as for kanikuly.ini; names are checked against a
    // list only once there is one.
    if (!note.isEmpty() && note != specialDaysNote_ && schemeList_.rowCount() > 0) {
        tell({Problem::Kind::Notice, note, paths().specialDaysFile(source_)});
        // Remembered only once told. A note found while the list is still empty is held back, and
        // is told at the next load that has schemes.
        specialDaysNote_ = note;
    } else if (note.isEmpty()) {
        specialDaysNote_.clear();
    }
    planDays(now().date());
    emit specialDaysLoaded();
}

QString SchoolDay::setSpecialDays(const QList<SpecialDay> &entries)
{
    if (const QString err = specialDays_.write(source_, entries); !err.isEmpty())
        return err;
    qCInfo(lcDay) << "special days written:" << entries.size();
    // Read back from the file, so what is in force is what was stored, checked and planned as at a
    // start.
    loadSpecialDays();
    return {};
}

// Plans yesterday, today and tomorrow anew and emits when today's kind differs from what was in
// force. The old kind must be read before the plans are replaced, because ringingOn() looks into
// them. At midnight it is yesterday's kind, so a usual day after a special one is announced too;
// on the first call it is today's.
void SchoolDay::planDays(const QDate &today)
{
    // What the day planned before rang: a new day is told too.
    const DayRinging before = ringingOn(plannedFor_.isValid() ? plannedFor_ : today);
    plannedFor_ = today;
    specialDays_.expire(today);
    const QStringList names = schemeNames();
    QList<DayPlan> plans;
    QStringList troubles;
    // Yesterday and tomorrow too: a late tick catches up seconds before midnight, and the strip
    // tells tomorrow's special day after the lessons.
    for (int k = -1; k <= 1; ++k) {
        const QDate date = today.addDays(k);
        DayPlan plan{date, specialDays_.ringingOn(date, names, ringing_.daysOff), {}};
        // Only a day with a scheme of its own needs its own bell table; other plans carry none.
        if (plan.ringing.kind == DayKind::Scheme) {
            const QString path = paths().schemeFile(source_, plan.ringing.scheme);
            const LoadStatus st = path.isEmpty() ? LoadStatus{} : loadBellTable(plan.bellTable, path);
            if (!st.loaded) {
                // Never silence for a scheme that cannot be read: the day rings as usual.
                troubles << QStringLiteral("Схема «%1» особого дня %2 не прочитана, звонки идут как обычно. %3")
                                .arg(plan.ringing.scheme, date.toString(QStringLiteral("dd.MM.yyyy")), st.error);
                plan.ringing = {DayKind::Usual, {}, date.dayOfWeek(), {}, DayOrigin::Week};
            }
        }
        plans << plan;
    }
    ringing_.dayPlans = plans;
    const QString note = troubles.join(QLatin1Char('\n')).trimmed();
    if (!note.isEmpty() && note != planNote_)
        tellSchemeTrouble(note);
    // Planning runs at every midnight and after each edit, so the same trouble is told once.
    // Storing an empty note lets it be told again if it returns.
    planNote_ = note;
    const DayRinging after = ringingOn(today);
    if (after != before) {
        qCInfo(lcDay).noquote() << "today:" << (after.origin == DayOrigin::Week ? QStringLiteral("a usual day") : dayKindText(after));
        emit todaysKindChanged(after);
    }
}

DayRinging SchoolDay::ringingOn(const QDate &date) const
{
    // Answers for any date, but for the three planned ones the plan wins, since a special scheme
    // that could not be read has become a usual day there.
    DayRinging r = specialDays_.ringingOn(date, schemeNames(), ringing_.daysOff);
    for (const DayPlan &p : ringing_.dayPlans)
        if (p.date == date)
            r = p.ringing;
    // Filled in when asked, not when planned, so turning to another scheme shows at once. A
    // special scheme keeps its name, and a day without bells gets none.
    if (r.kind != DayKind::Scheme && r.kind != DayKind::NoBells)
        r.scheme = schemeInUse();
    return r;
}

// On a day without bells this still names the scheme in use, unlike ringingOn().
QString SchoolDay::schemeRingingNow() const
{
    const DayRinging today = ringingOn(now().date());
    return today.kind == DayKind::Scheme ? today.scheme : schemeInUse();
}

// Sets today's kind by hand. An unknown scheme or weekday is refused before anything is stored.
QString SchoolDay::chooseToday(DayKind kind, const QString &scheme, int weekday)
{
    if (kind == DayKind::Scheme && !schemeNames().contains(scheme))
        return QStringLiteral("Схемы «%1» нет в списке.").arg(scheme);
    if (kind == DayKind::AsWeekday && weekdayPlain(weekday).isEmpty())
        return QStringLiteral("Нет такого дня недели.");
    const QDate today = now().date();
    // An entry that begins and ends today. The scheme and weekday are blanked unless the kind uses
    // them, so a leftover argument is not stored.
    const SpecialDay choice{today, today, kind, kind == DayKind::Scheme ? scheme : QString(),
                            kind == DayKind::AsWeekday ? weekday : 0, {}};
    if (const QString err = specialDays_.choose(choice); !err.isEmpty())
        return err;
    // Before planDays(), so the entry's scheme is the one that rang until now, while its outcome
    // tells the new choice.
    journal(now(), QStringLiteral("сегодня"), dayKindText(chosenRinging(choice, today)));
    planDays(today);
    return {};
}

} // namespace zv
