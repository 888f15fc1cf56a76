/*
 * Takes a draft through preparation, keeping and playing. start() checks it and stores it as
 * request_; ready() or failed() later takes it out, at once for a sound file or when the renderer
 * reports for a text. A finished announcement is played as a preview, put into due_ to play now,
 * or saved into kept_ for its time. tick() moves kept ones whose time has come into due_, and
 * playDue() empties that queue unless a hold or a near bell stops it. load() has to run first to
 * fill kept_ from the file.
 */
#include "day/announcements.h"

#include "core/logging.h"
#include "core/programpaths.h"
#include "core/soundchoice.h"
#include "core/textfile.h"

#include <QDir>
#include <QFileInfo>

namespace zv {

namespace {
const QString kKind = QStringLiteral("объявление");
const QString kRenderedFolder = QStringLiteral("obyavleniya/");
const QString kSoundFolder = QStringLiteral("sound/announce/");
const QString kPreviewName = QStringLiteral("proba.wav");
// A recorded announcement copied into the program folder is at most this big.
constexpr qint64 kMaxSoundBytes = 50 * 1024 * 1024;
constexpr int kMaxSoundNames = 1000;
} // namespace

Announcements::Announcements(const QString &programDir, SecondTimer::Clock clock, NextBell nextBell,
                             SpeechRenderer::Find findProgram, QObject *parent)
    : QObject(parent), programDir_(programDir), clock_(std::move(clock)), nextBell_(std::move(nextBell)),
      renderer_(std::move(findProgram))
{
    connect(&renderer_, &SpeechRenderer::rendered, this, [this](const QString &wav) { ready(wav); });
    connect(&renderer_, &SpeechRenderer::failed, this, &Announcements::failed);
}

QString Announcements::absolute(const QString &relative) const
{
    return QDir(programDir_).filePath(relative);
}

// Gives 0 when the length is not known: for a file that is no .wav, cannot be played or cannot be
// opened. The first 4096 bytes and the full size are enough for the reckoning, so a long recording
// is not read whole.
int Announcements::lengthOf(const QString &relative) const
{
    QFile f(absolute(relative));
    if (!relative.endsWith(QStringLiteral(".wav"), Qt::CaseInsensitive) || !unplayable(f.fileName()).isEmpty()
        || !f.open(QIODevice::ReadOnly))
        return 0;
    return wavLengthMs(f.read(4096), f.size());
}

void Announcements::load()
{
    const ProgramPaths paths(programDir_);
    const QDateTime now = clock_();
    const ReadResult r = readAnsiLines(paths.announcementsFile());
    // A file that does not exist yet is no trouble; only one that exists and could not be read is
    // reported.
    if (r.exists && !r.ok)
        emit problem({Problem::Kind::Message, r.error + QStringLiteral("\nОбъявления на сегодня не прочитаны."), paths.announcementsFile()});
    const KeptAnnouncements k = readAnnouncementLines(r.lines, now.date());
    bool changed = !k.dropped.isEmpty();
    for (const QString &d : k.dropped)
        emit journal(now, kKind, d);
    kept_.clear();
    for (Announcement a : k.today) {
        QString gone;
        // An announcement late by no more than kAnnouncementLateSeconds stays in the list, and the
        // first tick() finds its time reached and makes it due.
        if (a.at < now.addSecs(-kAnnouncementLateSeconds))
            gone = QStringLiteral("не прозвучало в %1: программа не работала").arg(a.at.toString(QStringLiteral("HH:mm")));
        else if (const QString why = unplayable(absolute(a.file)); !why.isEmpty())
            gone = QStringLiteral("не прозвучит в %1: %2 — %3").arg(a.at.toString(QStringLiteral("HH:mm")), a.file, why);
        if (!gone.isEmpty()) {
            emit journal(now, kKind, gone + QStringLiteral(": ") + a.caption());
            changed = true;
            continue;
        }
        a.lengthMs = lengthOf(a.file);
        kept_ << a;
    }
    qCInfo(lcDay) << "announcements kept for today:" << kept_.size();
    // The file is written again only when something was dropped, so a start without changes leaves
    // it as it was.
    if (changed)
        if (const QString err = save(kept_); !err.isEmpty())
            emit problem({Problem::Kind::Message, err, paths.announcementsFile()});
    // Rendered speech and copied sounds that no kept announcement names any more.
    QDir rendered(paths.announcementDir());
    // This has to follow the filling of kept_: a file counts as needed only when an entry there
    // names it.
    for (const QString &name : rendered.entryList(QDir::Files | QDir::Hidden)) {
        const bool named = std::any_of(kept_.cbegin(), kept_.cend(), [&](const Announcement &a) { return a.file == kRenderedFolder + name; });
        if (!named)
            rendered.remove(name);
    }
    emit keptChanged();
}

QStringList Announcements::soundNames() const
{
    QStringList names = QDir(ProgramPaths(programDir_).announcementSoundDir()).entryList(QDir::Files | QDir::Readable, QDir::Name);
    if (names.size() > kMaxSoundNames)
        names.resize(kMaxSoundNames);
    return names;
}

QString Announcements::announce(const AnnouncementDraft &draft)
{
    return start(draft, false);
}

QString Announcements::preview(const AnnouncementDraft &draft)
{
    return start(draft, true);
}

// An empty return means the draft was taken on, not that it has played. For a sound file ready()
// runs inside this call, so accepted() or refused() comes before the return; for a text they come
// when the renderer is done.
QString Announcements::start(const AnnouncementDraft &draft, bool preview)
{
    // There is one request_ for both announcements and previews, and ready() and failed() act on
    // whichever is there, so a second must not overwrite it.
    if (request_)
        return QStringLiteral("Подождите: предыдущее объявление ещё готовится.");
    // A draft for a later time is let through during a hold, as playDue() checks the hold again
    // when it is due.
    if (const QString held = hold_ ? hold_() : QString(); !held.isEmpty() && (preview || !draft.at))
        return QStringLiteral("Объявление не подано: %1.").arg(held);
    const QDateTime now = clock_();
    if (draft.at && !preview) {
        // Seconds are cut off, so at 10:45:20 the time 10:45 counts as past and 10:46 is the
        // earliest accepted.
        const QDateTime at(now.date(), QTime(draft.at->hour(), draft.at->minute()));
        if (at <= now)
            return QStringLiteral("Время %1 уже прошло: выберите время позже или «Сейчас».").arg(at.toString(QStringLiteral("HH:mm")));
        if (kept_.size() >= kMaxAnnouncements)
            return QStringLiteral("На сегодня уже %1 объявлений: удалите ненужные.").arg(kMaxAnnouncements);
    }
    const ProgramPaths paths(programDir_);
    if (!QDir().mkpath(paths.announcementDir()))
        return QStringLiteral("Папка %1 не создаётся.").arg(paths.announcementDir());

    if (!draft.sound.isEmpty()) {
        // A name of the school's recordings, or a file chosen anywhere.
        const bool named = !draft.sound.contains(QLatin1Char('/')) && !draft.sound.contains(QLatin1Char('\\'));
        QString file = named ? paths.announcementFile(kSoundFolder + draft.sound) : draft.sound;
        if (file.isEmpty())
            return QStringLiteral("Такого звукового файла нет: %1").arg(draft.sound);
        if (const QString why = unplayable(file); !why.isEmpty())
            return QStringLiteral("Звуковой файл не подходит: %1 — %2").arg(file, why);
        // Set before ready() is called, which takes the draft from here.
        request_ = Request{draft, preview, {}};
        // A preview plays the chosen file where it lies, without a copy.
        if (preview) {
            ready(file);
            return {};
        }
        QString relative = QDir(programDir_).relativeFilePath(QFileInfo(file).absoluteFilePath());
        // An empty answer means the path cannot be kept as it stands, so the sound is copied in
        // and the copy's path is used from here on.
        if (paths.announcementFile(relative).isEmpty()) {
            QString err;
            relative = copyIn(file, &err);
            if (relative.isEmpty()) {
                // Left set, this request would make each later draft be refused as still
                // preparing.
                request_.reset();
                return err;
            }
        }
        ready(absolute(relative));
        return {};
    }

    const SpeechText text = speechText(draft.text);
    if (!text.refusal.isEmpty())
        return text.refusal;
    if (speechEngine().isEmpty())
        return noSpeechEngineText();
    const QString relative = kRenderedFolder + (preview ? kPreviewName : newFileName(QStringLiteral("wav")));
    request_ = Request{draft, preview, relative};
    // The text as speechText() returned it replaces the typed one, so the caption and the kept
    // entry match what is spoken.
    request_->draft.text = text.text;
    renderer_.render(text.text, absolute(relative));
    setPreparing(true);
    return {};
}

// Joins the time to the second with a counter that is not reset while the object lives, so two
// files made in one second differ. The loop steps over names left by an earlier run, whose counter
// also began at 1.
QString Announcements::newFileName(const QString &suffix) const
{
    const QString stamp = clock_().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name;
    do
        name = QStringLiteral("%1-%2.%3").arg(stamp).arg(++fileCounter_).arg(suffix);
    while (QFileInfo::exists(absolute(kRenderedFolder + name)));
    return name;
}

QString Announcements::copyIn(const QString &file, QString *error) const
{
    const QFileInfo info(file);
    if (info.size() > kMaxSoundBytes) {
        *error = QStringLiteral("Звуковой файл больше %1 МБ: %2").arg(kMaxSoundBytes / (1024 * 1024)).arg(file);
        return {};
    }
    // The suffix tells the player the format; anything odd in it is dropped.
    QString suffix;
    // "MP3" becomes "mp3" and "m_4a" becomes "m4a"; a suffix left empty or longer than five
    // characters is replaced by "snd".
    for (const QChar c : info.suffix().toLower())
        if (c.isLetterOrNumber() && c.unicode() < 128)
            suffix += c;
    const QString relative = kRenderedFolder + newFileName(suffix.isEmpty() || suffix.size() > 5 ? QStringLiteral("snd") : suffix);
    if (!QFile::copy(file, absolute(relative))) {
        *error = QStringLiteral("Звуковой файл не скопирован в %1: %2").arg(ProgramPaths(programDir_).announcementDir(), file);
        return {};
    }
    return relative;
}

// Needs request_ to be set. The request is taken out before a signal is emitted, so a slot may
// already give the next draft.
void Announcements::ready(const QString &absoluteFile)
{
    const Request r = *std::exchange(request_, std::nullopt);
    setPreparing(false);
    const QString relative = QDir(programDir_).relativeFilePath(absoluteFile);
    // The text is kept only for speech; for a sound file it stays empty. The time is now, and is
    // replaced below when the draft names one.
    Announcement a{clock_(), relative, r.draft.sound.isEmpty() ? r.draft.text : QString(), lengthOf(relative)};
    if (r.preview) {
        if (out_)
            out_->playAnnouncement({absoluteFile, a.caption(), true});
        emit accepted(QStringLiteral("Прослушивание: %1").arg(a.caption()));
        return;
    }
    if (!r.draft.at) {
        // Joins the end of the queue, so announcements already waiting go first. What is left in
        // due_ after playDue() chooses the note: an entry still there is waiting.
        due_ << a;
        playDue(clock_());
        emit accepted((due_.isEmpty() ? QStringLiteral("Объявление звучит: %1") : QStringLiteral("Объявление прозвучит после звонка: %1"))
                          .arg(a.caption()));
        return;
    }
    a.at = QDateTime(a.at.date(), QTime(r.draft.at->hour(), r.draft.at->minute()));
    QList<Announcement> list = kept_;
    // upper_bound places an equal time after those already there: a new 10:45 goes behind an older
    // 10:45, and they play in the order given. The sorted order matters, as tick() looks only at
    // the front.
    const auto at = std::upper_bound(list.begin(), list.end(), a, [](const Announcement &x, const Announcement &y) { return x.at < y.at; });
    list.insert(at, a);
    // The new list is written before kept_ takes it, so a failed write leaves the list in memory
    // as it was. Only a file in the rendered folder is deleted then; a recording in the sound
    // folder stays.
    if (const QString err = save(list); !err.isEmpty()) {
        if (relative.startsWith(kRenderedFolder))
            QFile::remove(absoluteFile);
        emit refused(err);
        return;
    }
    kept_ = list;
    qCInfo(lcDay).noquote() << "announcement kept for" << a.at.toString(QStringLiteral("HH:mm")) << a.file;
    emit keptChanged();
    emit accepted(QStringLiteral("Объявление в %1 сохранено.").arg(a.at.toString(QStringLiteral("HH:mm"))));
}

void Announcements::failed(const QString &why)
{
    request_.reset();
    setPreparing(false);
    emit refused(why);
}

// A row outside the list does nothing and returns empty, just like a removal that worked.
QString Announcements::remove(int row)
{
    if (row < 0 || row >= kept_.size())
        return {};
    QList<Announcement> list = kept_;
    const Announcement gone = list.takeAt(row);
    if (const QString err = save(list); !err.isEmpty())
        return err;
    kept_ = list;
    // Deleted only after the list without it is saved, so the saved list does not name a file that
    // is gone.
    if (gone.file.startsWith(kRenderedFolder))
        QFile::remove(absolute(gone.file));
    emit keptChanged();
    return {};
}

QString Announcements::save(const QList<Announcement> &list)
{
    return writeAnsiLines(ProgramPaths(programDir_).announcementsFile(), announcementLines(list));
}

void Announcements::tick(const QDateTime &now)
{
    bool changed = false;
    // Entries leave from the front while they are due or belong to another day; the first one
    // still to come ends the loop, which relies on kept_ being in time order.
    while (!kept_.isEmpty() && (kept_.first().at <= now || kept_.first().at.date() != now.date())) {
        const Announcement a = kept_.takeFirst();
        changed = true;
        if (a.at.date() == now.date())
            due_ << a;
        else
            emit journal(now, kKind, QStringLiteral("не сегодня, удалено: ") + a.caption());
    }
    if (changed) {
        // A failed write is only reported: the entries already moved to due_ still play.
        if (const QString err = save(kept_); !err.isEmpty())
            emit problem({Problem::Kind::Notice, err, ProgramPaths(programDir_).announcementsFile()});
        emit keptChanged();
    }
    playDue(now);
}

// Sends the queue out in order, until it is empty or a bell is too near for the first entry. One
// that must wait holds back those behind it, even a shorter one that would fit before the bell.
void Announcements::playDue(const QDateTime &now)
{
    if (hold_ && !hold_().isEmpty())
        return;
    while (!due_.isEmpty()) {
        // The window starts a second early and is a second longer, so its end does not move: with
        // a look-ahead of 30 s at 10:44:10 it runs from 10:44:09 for 31 s, to 10:44:40.
        const Announcement &a = due_.first();
        // From the second before: a bell of this second that has not rung yet counts too.
        if (const auto bell = nextBell_ ? nextBell_(now.addSecs(-1), announcementLookAhead(a.lengthMs) + 1) : std::nullopt) {
            // This runs every second while waiting, so the flag keeps the log to one line until an
            // announcement gets through.
            if (!std::exchange(waitingTold_, true))
                qCInfo(lcDay).noquote() << "announcement waits for the bell at" << bell->due.toString(Qt::ISODate);
            return;
        }
        waitingTold_ = false;
        // Taken out by value, since the reference to the first entry ends when that entry leaves
        // the list.
        const Announcement next = due_.takeFirst();
        if (!out_) {
            qCWarning(lcDay).noquote() << "announcement dropped: no players" << next.file;
            continue;
        }
        qCInfo(lcDay).noquote() << "announcement plays" << next.file;
        out_->playAnnouncement({absolute(next.file), next.caption(), false});
    }
}

void Announcements::setPreparing(bool on)
{
    emit preparingChanged(on);
}

} // namespace zv
