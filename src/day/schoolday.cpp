#include "day/schoolday.h"

#include "core/journal.h"
#include "core/schemes.h"
#include "core/textfile.h"
#include "link/serverlink.h"

namespace zv {

namespace {
const QString kStoredCopyNote = QStringLiteral("stored copy");
// The strip's texts while the server source has no schemes.
const QString kNoServerData = QStringLiteral("Не указаны данные сервера\r\nПроверьте настройки");
const QString kWaitingForServer = QStringLiteral("Ожидание подключения ...\r\nПроверьте настройки");
}

SchoolDay::SchoolDay(const QString &programDir, SecondTimer::Clock clock, QObject *parent)
    : QObject(parent), clock_(clock), timer_(std::move(clock)), passwordGuard_(ProgramPaths(programDir).passwordFile())
{
    shared_.programDir = programDir;
    link_ = new ServerLink(programDir, this);
    connect(&timer_, &SecondTimer::timeout, this, &SchoolDay::tick);
    wireLink();
}

SchoolDay::~SchoolDay() = default;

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
    applied_ = settings;
    if (!settings.music && sound())
        sound()->stopMusic();
    shared_.zeroLesson = settings.zeroLesson ? 1 : 0;
    shared_.serverAddress = settings.ip;
    shared_.serverPort = settings.port;
    emit settingsApplied(settings);
}

SoundChoice SchoolDay::soundChoice() const
{
    SoundChoice c = soundChoice_;
    c.programDir = shared_.programDir;
    c.voice = settings_.voice;
    c.breakInstead = settings_.breakInstead;
    c.schemeNumber = shared_.schemeNumber;
    c.schemeCount = shared_.schemeList.rowCount();
    return c;
}

void SchoolDay::applySource()
{
    // A refresh of the server source never stops the bells: the schemes loaded from server/ ring
    // until the new ones are all in.
    const bool keepRinging = !settings_.local && shared_.sourceFolder == QLatin1String("server") && shared_.schemeInUse();
    setRinging(keepRinging);
    if (!settings_.local) {
        shared_.sourceFolder = QStringLiteral("server");
        // Read-only from now on, not only once the server's list is in.
        loadDaysOff();
        if (!keepRinging)
            shared_.schemeList.setStringList({});
        setServerPages(true);
        link_->start(shared_.serverAddress, shared_.serverPort, keepRinging);
        return;
    }
    link_->stop();
    setTrayNote(kStoredCopyNote, {});
    shared_.schemeToReselect.clear();
    shared_.sourceFolder = QStringLiteral("local");
    setServerPages(false);
    loadSchemeList();
}

void SchoolDay::loadSchemeList()
{
    setRinging(false);
    shared_.schemeList.setStringList({});
    weekGrid_.clear();
    const SchemeListFile f = readSchemeList(shared_.schemeListFile(), shared_.listTexts);
    if (!f.error.isEmpty())
        emit problem(f.error);
    // The server link tells about the names it refused, once; the user's own list is told here.
    if (!f.refusedNote.isEmpty() && shared_.sourceFolder != QLatin1String("server"))
        emit problem(f.refusedNote);
    shared_.listTexts = f.texts;
    shared_.schemeList.setStringList(f.names);
    loadDaysOff();

    if (f.names.isEmpty()) {
        hideArrows();
        showStripText(QStringLiteral("Список звонков пуст"));
        setStripTextShown(true);
        emit listLoaded(-1, {});
        return;
    }
    // The colour chosen in the settings, even before they are saved.
    setArrows(settings_.colour == 2 ? Arrows::ForBlackText : Arrows::ForWhiteText);
    const int chosen = chooseScheme(f.names, shared_.schemeToReselect);
    shared_.schemeNumber = chosen + 1;
    const LoadStatus st = shared_.loadScheme(f.names[chosen]);
    emit listLoaded(chosen, st.error);
    if (!st.error.isEmpty())
        emit problem(st.error);
    setRinging(true);
}

void SchoolDay::ringFromFirstScheme()
{
    if (shared_.schemeList.rowCount() == 0)
        return;
    shared_.schemeNumber = 1;
    const LoadStatus st = shared_.loadScheme(shared_.caption());
    if (!st.error.isEmpty())
        emit problem(st.error);
    setRinging(true);
}

namespace {
// The file a scheme may be written to or deleted as: inside the source folder, never the list.
QString writableFile(const Shared &s, const QString &name)
{
    return namesListFile(name) || namesDaysOffFile(name) ? QString() : s.schemeFile(name);
}
} // namespace

QString SchoolDay::addScheme(const QString &name)
{
    const QString path = writableFile(shared_, name);
    QString err = path.isEmpty() ? schemeNameProblem(name) : createSchemeFile(path);
    if (!err.isEmpty())
        return QStringLiteral("Расписание не создано.\n") + err;
    const QStringList names = shared_.schemeList.stringList() << name;
    err = writeAnsiLines(shared_.schemeListFile(), schemeListLines(shared_.listTexts, names));
    if (!err.isEmpty()) {
        deleteSchemeFile(path);
        return QStringLiteral("Расписание не создано.\n") + err;
    }
    shared_.listTexts.fillDefaults();
    const int row = shared_.schemeList.rowCount();
    shared_.schemeList.insertRows(row, 1);
    shared_.schemeList.setData(shared_.schemeList.index(row), name);
    return {};
}

QString SchoolDay::saveScheme(const QString &name)
{
    const QString path = writableFile(shared_, name);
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
    QStringList names = shared_.schemeList.stringList();
    if (row < 0 || row >= names.size())
        return {};
    const QString name = names.takeAt(row);
    setRinging(false);
    // The list first: if it cannot be written, nothing is deleted.
    const QString err = writeAnsiLines(shared_.schemeListFile(), schemeListLines(shared_.listTexts, names));
    if (!err.isEmpty()) {
        if (shared_.schemeInUse())
            setRinging(true);
        return QStringLiteral("Расписание не удалено.\n") + err;
    }
    shared_.listTexts.fillDefaults();
    if (names.isEmpty()) {
        hideArrows();
        setStripTextShown(false);
    }
    if (const QString path = writableFile(shared_, name); !path.isEmpty())
        if (const QString e = deleteSchemeFile(path); !e.isEmpty())
            emit problem(e);
    shared_.schemeList.removeRows(row, 1);
    weekGrid_.clear();
    return {};
}

QString SchoolDay::writableSchemeFile(const QString &name) const
{
    return writableFile(shared_, name);
}

void SchoolDay::resumeWith(int row)
{
    setStripTextShown(true);
    if (shared_.schemeList.rowCount() > 0) {
        showArrows();
        if (row >= 0)
            shared_.schemeNumber = row + 1;
        const LoadStatus st = shared_.loadScheme(shared_.caption());
        if (!st.error.isEmpty())
            emit problem(st.error);
        setRinging(true);
        return;
    }
    hideArrows();
    const QStringList kept{QStringLiteral("Ожидание подключения ..."), kNoServerData, kWaitingForServer};
    if (!kept.contains(stripText_))
        showStripText(QStringLiteral("Список звонков пуст"));
}

void SchoolDay::loadDaysOff()
{
    // The server's copy is named as the school knows it, not by where it is stored.
    const QString where = shared_.sourceFolder == QLatin1String("server")
                              ? ProgramPaths::daysOffFileName() + QStringLiteral(" на сервере")
                              : QString();
    const DaysOffFile f = readDaysOff(shared_.daysOffFile(), where);
    shared_.daysOff = f.periods;
    const QString note = !f.error.isEmpty() ? f.error : f.badLinesNote;
    // Told at every start on every classroom: a notice that goes by itself, not a box to answer.
    if (!note.isEmpty() && note != daysOffNote_)
        emit briefProblem(note);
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

void SchoolDay::showArrows()
{
    setArrows(applied_.colour == 2 ? Arrows::ForBlackText : Arrows::ForWhiteText);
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
    const LoadStatus st = shared_.stepScheme(delta);
    if (!st.error.isEmpty())
        emit problem(st.error);
}

void SchoolDay::waitWithout(const QString &text)
{
    hideArrows();
    showStripText(text);
    setStripTextShown(true);
    setRinging(false);
}

void SchoolDay::tellServerTrouble(LinkTrouble kind, const QString &text)
{
    if (troubles_.tell(kind))
        emit serverNotice(kind, text);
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
            [this] { shared_.schemeToReselect = shared_.schemeInUse() ? shared_.caption() : QString(); });
    connect(link_, &ServerLink::listStored, this, [this] {
        setTrayNote(kStoredCopyNote, {});
        loadSchemeList();
    });
    connect(link_, &ServerLink::storedCopyLoaded, this, &SchoolDay::loadSchemeList);
    connect(link_, &ServerLink::storedCopyInUse, this, [this](const QDateTime &when) {
        const QString note = QStringLiteral("Сервер недоступен. Звонки идут по сохраненной копии расписания от %1.")
                                 .arg(when.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
        setTrayNote(kStoredCopyNote, note);
        tellServerTrouble(LinkTrouble::Unreachable, note);
    });
    connect(link_, &ServerLink::trouble, this, [this](LinkTrouble kind, const QString &text) {
        tellServerTrouble(kind, text + QStringLiteral("\nЗвонки идут по уже загруженному расписанию."));
    });
    connect(link_, &ServerLink::troubleGone, this, [this] { troubles_.allGone(); });
    connect(link_, &ServerLink::problem, this, &SchoolDay::briefProblem);
}

void SchoolDay::tick(const QDateTime &now)
{
    const TickReport r = engine_.tick(now, {settings_.announce, settings_.inTurn});
    if (r.text)
        showStripText(*r.text);
    for (const QString &e : r.errors)
        emit problem(e);
    if (r.silentDay) {
        const QString err = Journal(shared_.programDir).append({now, shared_.caption(), QStringLiteral("день без звонков"), {}, *r.silentDay});
        if (!err.isEmpty())
            emit problem(err);
    }
    emit upcomingBell(r.upcoming);
}

} // namespace zv
