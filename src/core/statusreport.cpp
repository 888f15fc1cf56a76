/*
 * Carries a computer's bell status as text in both directions and judges it on arrival.
 * lastJournalBell picks a bell out of the journal for the report, encodeStatusReport cleans,
 * escapes and fits the fields into the byte cap, and parseStatusReport undoes the escaping and
 * applies the same cleaning again, since a body may come from elsewhere. judgeStatus then turns a
 * parsed report and two instants into a colour with reasons. The functions share no changing
 * state; what ties them together is the key names, the escape rules and the outcome wording that
 * the journal uses.
 */
#include "core/statusreport.h"

#include "core/settingsfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <tuple>

namespace zv {

namespace {
// Longest report a classroom could have a reason to send: a year of stored copy, a minute of onset.
constexpr qint64 kMaxCopyAgeSeconds = 10LL * 366 * 24 * 3600;
// Applied to either sign, as an onset may be negative. The bound also keeps the parsed value
// within int, to which it is narrowed.
constexpr qint64 kMaxOnsetMs = 600000;
// About 316 billion, beyond 32 bits, so the LL that starts the product has to stay.
constexpr qint64 kMaxOffsetMs = 10LL * 366 * 24 * 3600 * 1000;
constexpr int kMinInterval = 10, kMaxInterval = 7 * 24 * 3600;
// The journal's tail read for its last bell.
constexpr qint64 kJournalTailBytes = 64 * 1024;

// Written by the encoder and compared by the parser, so both ends agree on the words. Any other
// value of "source" or "copy" reads as false.
const QString kServer = QStringLiteral("server"), kLocal = QStringLiteral("local");
const QString kFresh = QStringLiteral("fresh"), kStored = QStringLiteral("stored");

bool isBellKind(const QString &kind)
{
    return kind == QLatin1String("begin") || kind == QLatin1String("peremena") || kind == QLatin1String("end");
}

// The instant with the offset of the clock that wrote it, so the page can show that clock's time.
QString timeText(const QDateTime &t)
{
    // Qt's ISO text of a plain local time carries no offset; converting to a fixed offset first
    // makes it end in one, such as +03:00.
    return t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODate);
}

QDateTime timeOf(const QString &text)
{
    const QDateTime t = QDateTime::fromString(text, Qt::ISODate);
    return t.isValid() ? t : QDateTime();
}

// Both limits are inclusive. Empty text, trailing letters and numbers too large for 64 bits fail
// the conversion and give nothing, as does a value out of range; nothing is clamped.
std::optional<qint64> numberIn(const QString &text, qint64 low, qint64 high)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    if (!ok || v < low || v > high)
        return {};
    return v;
}

// The backslash is doubled so that a typed backslash followed by "n" stays distinct from a line
// break: the first travels as two backslashes and "n", the second as one backslash and "n".
QString escaped(const QString &value)
{
    QString s;
    s.reserve(value.size());
    for (QChar c : value) {
        if (c == QLatin1Char('\\'))
            s += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            s += QLatin1String("\\n");
        else
            s += c;
    }
    return s;
}

QString unescaped(const QString &value)
{
    QString s;
    s.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash that ends the value has no partner and is kept as it is.
        if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
            s += value[i];
            continue;
        }
        // Stepping over the partner here keeps a doubled backslash from being read as the start of
        // another escape. An unknown escape just loses its backslash.
        const QChar next = value[++i];
        s += next == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : next;
    }
    return s;
}

// The longest prefix of `line` (UTF-8) within `room` bytes that ends neither inside a character
// nor inside an escape.
QByteArray cutToFit(const QByteArray &line, qsizetype room)
{
    if (line.size() <= room)
        return line;
    // A full body leaves room of -1 (4096 - 4096 - 1), which must not reach the indexing below.
    if (room <= 0)
        return {};
    qsizetype end = room;
    // UTF-8 continuation bytes have the top bits 10. Backing up until line[end] starts a character
    // drops a split one whole: a two-byte letter with room for one byte goes entirely. line[end]
    // exists because the line is longer than the room.
    while (end > 0 && (uchar(line[end]) & 0xC0) == 0x80)
        --end;
    // An odd run of backslashes before the cut means the last one opens an escape whose partner
    // was cut off. Of three, two form a pair and the third is dropped; an even run stays.
    qsizetype backslashes = 0;
    while (end - backslashes > 0 && line[end - backslashes - 1] == '\\')
        ++backslashes;
    if (backslashes % 2)
        --end;
    return line.left(end);
}
} // namespace

bool StatusReport::operator==(const StatusReport &o) const
{
    // Reduces a bell to the fields that are sent. The leading flag keeps a bell with default
    // fields from equalling no bell at all.
    const auto bellFields = [](const std::optional<JournalEntry> &b) {
        return b ? std::make_tuple(true, b->when, b->kind, b->outcome, b->onsetMs)
                 : std::make_tuple(false, QDateTime(), QString(), QString(), std::optional<int>());
    };
    return std::tie(name, version, serverSource, onStoredCopy, copyAgeSeconds, scheme, dayKind, expectedBell, audioOutput,
                    clockWarning, clockOffsetMs, trouble, troubleAt, intervalSeconds)
               == std::tie(o.name, o.version, o.serverSource, o.onStoredCopy, o.copyAgeSeconds, o.scheme, o.dayKind,
                           o.expectedBell, o.audioOutput, o.clockWarning, o.clockOffsetMs, o.trouble, o.troubleAt,
                           o.intervalSeconds)
        && bellFields(lastBell) == bellFields(o.lastBell);
}

QString cleanReportValue(const QString &value, bool multiline)
{
    // A lone surrogate becomes a replacement character here, and goes with the others.
    const QString whole = QString::fromUtf8(value.left(4 * kMaxReportValue).toUtf8());
    QString s;
    s.reserve(qMin<qsizetype>(whole.size(), kMaxReportValue));
    for (QChar c : whole) {
        // Never half a pair at the cap.
        if (s.size() >= kMaxReportValue || (c.isHighSurrogate() && s.size() + 1 >= kMaxReportValue))
            break;
        // A carriage return counts as a control character and is dropped below, so CR LF leaves a
        // single break, or a single space where breaks are not kept.
        if (c == QLatin1Char('\n') && multiline)
            s += c;
        else if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            s += QLatin1Char(' ');
        else if (c.category() != QChar::Other_Control && c != QChar::ReplacementCharacter)
            s += c;
    }
    return s.trimmed();
}

QByteArray encodeStatusReport(const StatusReport &r)
{
    // Order is priority, because the byte budget is spent from the front. The name leads, as the
    // parser refuses a report without one.
    QList<QPair<QString, QString>> fields{
        {QStringLiteral("name"), cleanComputerName(r.name)},
        {QStringLiteral("version"), r.version},
        {QStringLiteral("source"), r.serverSource ? kServer : kLocal},
        {QStringLiteral("copy"), r.onStoredCopy ? kStored : kFresh},
    };
    const auto add = [&](const char *key, const QString &value) { fields.append({QLatin1String(key), value}); };
    if (r.copyAgeSeconds)
        add("copy.age", QString::number(*r.copyAgeSeconds));
    add("scheme", r.scheme);
    add("day", r.dayKind);
    if (r.lastBell) {
        add("bell.time", timeText(r.lastBell->when));
        add("bell.kind", r.lastBell->kind);
        add("bell.result", r.lastBell->outcome);
        if (r.lastBell->onsetMs)
            add("bell.onset", QString::number(*r.lastBell->onsetMs));
    }
    if (r.expectedBell.isValid())
        add("bell.expected", timeText(r.expectedBell));
    // An empty output still writes "audio=", which says there is none; leaving the line out says
    // it is not known.
    if (r.audioOutput)
        add("audio", *r.audioOutput);
    add("clock.warning", r.clockWarning);
    if (r.clockOffsetMs)
        add("clock.offset", QString::number(*r.clockOffsetMs));
    if (r.intervalSeconds > 0)
        add("interval", QString::number(r.intervalSeconds));
    // The trouble last: it is the field cut when the others leave too little room.
    if (r.troubleAt.isValid())
        add("trouble.time", timeText(r.troubleAt));
    add("trouble", r.trouble);

    QByteArray body;
    for (const auto &[key, value] : fields) {
        const bool multiline = key == QLatin1String("trouble") || key == QLatin1String("clock.warning");
        const QByteArray line = (key + QLatin1Char('=') + escaped(cleanReportValue(value, multiline))).toUtf8();
        // One byte is held back for the line end. With 4000 bytes written, the line may take 95,
        // and the break brings the body to exactly 4096.
        const QByteArray fitted = cutToFit(line, kMaxReportBytes - body.size() - 1);
        // Stops once not even the "=" fits. A line with an empty value is one byte longer than its
        // key and so passes.
        if (fitted.size() <= key.size())
            break;
        body += fitted + '\n';
    }
    return body;
}

std::optional<StatusReport> parseStatusReport(const QByteArray &body, QString *why)
{
    const auto refuse = [why](const QString &text) -> std::optional<StatusReport> {
        if (why)
            *why = text;
        return {};
    };
    if (body.size() > kMaxReportBytes)
        return refuse(QStringLiteral("report over %1 bytes").arg(kMaxReportBytes));
    StatusReport r;
    JournalEntry bell;
    bool hasBell = false;
    QStringDecoder utf8(QStringDecoder::Utf8);
    for (QByteArray raw : body.split('\n')) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        // The first "=" splits the line, so a value may contain more of them. A line that starts
        // with "=" has no key and is skipped too.
        const qsizetype eq = raw.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArray key = raw.left(eq).trimmed();
        const QString text = unescaped(utf8.decode(raw.mid(eq + 1)));
        // Cleaning follows unescaping, so a line break smuggled in as an escape becomes a space in
        // single-line fields.
        const QString value = cleanReportValue(text, key == "trouble" || key == "clock.warning");
        if (key == "name") {
            r.name = cleanComputerName(cleanReportValue(text));
        } else if (key == "version") {
            r.version = value;
        } else if (key == "source") {
            r.serverSource = value == kServer;
        } else if (key == "copy") {
            r.onStoredCopy = value == kStored;
        } else if (key == "copy.age") {
            r.copyAgeSeconds = numberIn(value, 0, kMaxCopyAgeSeconds);
        } else if (key == "scheme") {
            r.scheme = value;
        } else if (key == "day") {
            r.dayKind = value;
        } else if (key == "bell.time") {
            bell.when = timeOf(value);
            // Only a valid time makes a bell; kind, result and onset sent without it are discarded
            // at the end. The fields may come in any order, and a repeated key overrides the
            // earlier one.
            hasBell = bell.when.isValid();
        } else if (key == "bell.kind") {
            bell.kind = value;
        } else if (key == "bell.result") {
            bell.outcome = value;
        } else if (key == "bell.onset") {
            if (const auto v = numberIn(value, -kMaxOnsetMs, kMaxOnsetMs))
                bell.onsetMs = int(*v);
        } else if (key == "bell.expected") {
            r.expectedBell = timeOf(value);
        } else if (key == "audio") {
            r.audioOutput = value;
        } else if (key == "clock.warning") {
            r.clockWarning = value;
        } else if (key == "clock.offset") {
            r.clockOffsetMs = numberIn(value, -kMaxOffsetMs, kMaxOffsetMs);
        } else if (key == "interval") {
            // Zero stands for "not named", for which judgeStatus takes the default interval.
            r.intervalSeconds = int(numberIn(value, kMinInterval, kMaxInterval).value_or(0));
        } else if (key == "trouble") {
            r.trouble = value;
        } else if (key == "trouble.time") {
            r.troubleAt = timeOf(value);
        }
    }
    if (hasBell)
        r.lastBell = bell;
    if (r.name.isEmpty())
        return refuse(QStringLiteral("report without a name"));
    return r;
}

std::optional<JournalEntry> parseJournalLine(const QString &line)
{
    const QStringList f = line.split(QLatin1Char('\t'));
    if (f.size() != 6)
        return {};
    JournalEntry e;
    // The journal's time has no offset, so it is read as local time of the computer running this.
    e.when = QDateTime::fromString(f[0], QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!e.when.isValid())
        return {};
    e.scheme = f[1];
    e.kind = f[2];
    e.file = f[3] == QLatin1String("-") ? QString() : f[3];
    e.outcome = f[4];
    QString onset = f[5];
    // The suffix is three characters, space included: "120 мс" gives 120. Any other text leaves
    // the onset unset while the line still counts.
    if (onset.endsWith(QStringLiteral(" мс"))) {
        onset.chop(3);
        bool ok = false;
        const int ms = onset.toInt(&ok);
        if (ok)
            e.onsetMs = ms;
    }
    return e;
}

std::optional<JournalEntry> lastJournalBell(const Journal &journal, const QDateTime &now)
{
    // addMonths clamps the day, so 31 March steps back to the end of February and does not skip
    // that month.
    for (const QDateTime &month : {now, now.addMonths(-1)}) {
        const QFileInfo info(journal.fileFor(month));
        if (!info.isFile())
            continue;
        QFile f(info.filePath());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const qint64 from = qMax<qint64>(0, f.size() - kJournalTailBytes);
        f.seek(from);
        QByteArray tail = f.read(kJournalTailBytes);
        // Dropping up to the first line break also removes a UTF-8 character split by the seek.
        if (from > 0)
            tail = tail.mid(tail.indexOf('\n') + 1);   // the first line may be cut
        const QStringList lines = QString::fromUtf8(tail).split(QStringLiteral("\r\n"));
        // Walks from the end, so the first match is the latest bell written. Lines of other kinds
        // and the empty piece after the final line break are passed over.
        for (auto it = lines.crbegin(); it != lines.crend(); ++it)
            if (const auto e = parseJournalLine(*it); e && isBellKind(e->kind))
                return e;
    }
    return {};
}

QString bellKindText(const QString &journalKind)
{
    if (journalKind == QLatin1String("begin"))
        return QStringLiteral("начало урока");
    if (journalKind == QLatin1String("peremena"))
        return QStringLiteral("перемена");
    if (journalKind == QLatin1String("end"))
        return QStringLiteral("конец уроков");
    return journalKind;
}

StatusVerdict judgeStatus(const StatusReport &r, const QDateTime &heardAt, const QDateTime &now)
{
    StatusVerdict v;
    QStringList yellow;
    const qint64 interval = r.intervalSeconds > 0 ? r.intervalSeconds : kDefaultReportInterval;
    const qint64 silent = heardAt.secsTo(now);
    // Exactly two intervals is still in order: with the default of 1500 s the alarm starts at 3001
    // s and reads 50 minutes, rounded down. A heardAt later than now gives a negative silence and
    // no alarm.
    if (silent > 2 * interval)
        v.reasons << QStringLiteral("нет отчетов %1 мин.").arg(silent / 60);
    // Comes first in the chain because an overdue bell makes the outcome of an older one
    // irrelevant. Outcomes are matched by their beginning, so details may follow; one that matches
    // none of the known beginnings is red.
    if (r.expectedBell.isValid() && (!r.lastBell || r.lastBell->when < r.expectedBell))
        v.reasons << QStringLiteral("не прозвучал звонок %1").arg(r.expectedBell.toString(QStringLiteral("HH:mm:ss")));
    else if (r.lastBell && (r.lastBell->outcome.startsWith(QStringLiteral("не звучит: тихий день"))
                            || r.lastBell->outcome.startsWith(QStringLiteral("задержан: тревога"))))
        yellow << QStringLiteral("звонок: %1").arg(r.lastBell->outcome);   // silent on purpose: an exam day, a drill
    else if (r.lastBell && !r.lastBell->outcome.startsWith(QStringLiteral("звучит"))
             && !r.lastBell->outcome.startsWith(QStringLiteral("остановлен вручную")))
        v.reasons << QStringLiteral("звонок: %1").arg(r.lastBell->outcome);
    if (r.audioOutput && r.audioOutput->isEmpty())
        v.reasons << QStringLiteral("нет звукового выхода");
    // A positive offset means the classroom's clock is ahead. Exactly 2000 ms passes, while 2500
    // is reported as 2.5 s fast.
    if (r.clockOffsetMs && qAbs(*r.clockOffsetMs) > kClockOffLimitMs)
        v.reasons << QStringLiteral("часы %1 на %2 с")
                         .arg(*r.clockOffsetMs > 0 ? QStringLiteral("спешат") : QStringLiteral("отстают"))
                         .arg(qAbs(*r.clockOffsetMs) / 1000.0, 0, 'f', 1);
    if (!r.clockWarning.isEmpty())
        yellow << r.clockWarning;
    if (r.onStoredCopy)
        yellow << QStringLiteral("звонки по сохраненной копии");
    // Must be settled before the yellow reasons are appended below, since a non-empty list means
    // red here.
    v.state = !v.reasons.isEmpty() ? StatusVerdict::State::Alarm
        : !yellow.isEmpty()        ? StatusVerdict::State::Warning
                                   : StatusVerdict::State::Ok;
    v.reasons += yellow;
    return v;
}

} // namespace zv
