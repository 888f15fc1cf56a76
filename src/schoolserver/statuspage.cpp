/*
 * Turns the board's entries into an HTML table, the script that sorts and reloads it, and a JSON
 * document. Both outputs start from judged(), which gives each entry a verdict for the moment
 * `now` and orders the rows, so for the same input they agree on states, order and counts. The
 * small text helpers feed cell(), which escapes the text and can attach a hidden sort key. The
 * script reads those keys in the browser, so their format and the order of the columns are shared
 * between the C++ and the JavaScript.
 */
#include "schoolserver/statuspage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace zv {

namespace {
// Points into the caller's list instead of copying the entry, so that list must outlive the rows
// and stay unchanged meanwhile.
struct Row {
    const StatusBoard::Entry *entry;
    StatusVerdict verdict;
};

// The result is both the CSS class of a table row and the "state" value in the JSON, so a new
// spelling has to be matched in the style sheet and by readers of the JSON.
const char *stateName(StatusVerdict::State s)
{
    switch (s) {
    case StatusVerdict::State::Alarm:
        return "alarm";
    case StatusVerdict::State::Warning:
        return "warning";
    case StatusVerdict::State::Ok:
        break;
    }
    return "ok";
}

// The red rows first, then the yellow ones, each by name.
QList<Row> judged(const QList<StatusBoard::Entry> &entries, const QDateTime &now)
{
    QList<Row> rows;
    // The loop must go by reference: the address of a copy would dangle after each step.
    for (const StatusBoard::Entry &e : entries)
        rows.append({&e, judgeStatus(e.report, e.heard, now)});
    // Comparing states with > puts alarms first only while the enumerators rise from Ok through
    // Warning to Alarm. The same numbers, 0 to 2, index the counts arrays and give the sort key of
    // the state column.
    std::sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        if (a.verdict.state != b.verdict.state)
            return a.verdict.state > b.verdict.state;
        return a.entry->report.name.localeAwareCompare(b.entry->report.name) < 0;
    });
    return rows;
}

// toHtmlEscaped also replaces double quotes, so the result fits inside a double-quoted attribute
// as well as between tags.
QString esc(const QString &s)
{
    return s.toHtmlEscaped();
}

// A time of the classroom's clock as it showed it; the date only when it is not the server's today.
QString shownTime(const QDateTime &t, const QDateTime &now)
{
    if (!t.isValid())
        return {};
    // `now` is moved to the offset of `t` before the dates are compared. With `t` at 00:30 +05:00
    // and `now` at 20:00 UTC the evening before, `now` becomes 01:00 of the same day, and the time
    // alone is shown.
    return t.date() == now.toOffsetFromUtc(t.offsetFromUtc()).date() ? t.toString(QStringLiteral("HH:mm:ss"))
                                                                      : t.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

// Divisions round down: 3599 s gives 59 minutes, 7500 s gives 2 hours 5 minutes, and days begin at
// 48 hours. A negative value, from a time later than `now`, falls into the first case.
QString agoText(qint64 seconds)
{
    if (seconds < 60)
        return QStringLiteral("только что");
    if (seconds < 3600)
        return QStringLiteral("%1 мин. назад").arg(seconds / 60);
    if (seconds < 48 * 3600)
        return QStringLiteral("%1 ч %2 мин. назад").arg(seconds / 3600).arg(seconds % 3600 / 60);
    return QStringLiteral("%1 дн. назад").arg(seconds / 86400);
}

QString sourceText(const StatusReport &r)
{
    if (!r.serverSource)
        return QStringLiteral("свои файлы");
    QString s = r.onStoredCopy ? QStringLiteral("сохраненная копия") : QStringLiteral("сервер");
    // agoText() ends in the word for "ago", which does not fit after "copy from", so it is cut
    // off: 300 s leaves just 5 minutes.
    if (r.copyAgeSeconds)
        s += QStringLiteral(", копия от ") + agoText(*r.copyAgeSeconds).replace(QStringLiteral(" назад"), QString());
    return s;
}

// A negative number brings its own minus, so only the plus is added: 1500 gives +1.5, -2000 gives
// -2.0, and zero has no sign.
QString offsetText(qint64 ms)
{
    return QStringLiteral("%1%2 с").arg(ms > 0 ? QStringLiteral("+") : QString()).arg(ms / 1000.0, 0, 'f', 1);
}

// With a sort key the script orders the column by data-sort; with an empty one the attribute is
// left out and the visible text is compared.
QString cell(const QString &text, const QString &sortKey = {})
{
    QString td = QStringLiteral("<td");
    if (!sortKey.isEmpty())
        td += QStringLiteral(" data-sort=\"%1\"").arg(esc(sortKey));
    // Escaping comes before the line breaks are put in; the other way round the <br> tags would be
    // escaped and shown as text.
    return td + QLatin1Char('>') + esc(text).replace(QLatin1Char('\n'), QStringLiteral("<br>")) + QStringLiteral("</td>");
}

// Adding 10^15 keeps negative numbers above zero, where a minus sign would upset the text order.
// So -90 becomes 00999999999999910 and 0 becomes 01000000000000000, which sort correctly as text.
// This holds while the sum is not negative and fits in 17 digits.
QString sortNumber(qint64 n)
{
    // Fixed width, so the text order is the number order too.
    return QStringLiteral("%1").arg(n + 1000000000000000LL, 17, 10, QLatin1Char('0'));
}
} // namespace

// The rows are built into `body` first, because the summary that stands above the table needs the
// counts gathered in that loop.
QByteArray statusPageHtml(const QList<StatusBoard::Entry> &entries, const QDateTime &now)
{
    const QList<Row> rows = judged(entries, now);
    int counts[3] = {0, 0, 0};
    QString body;
    for (const Row &row : rows) {
        const StatusReport &r = row.entry->report;
        ++counts[int(row.verdict.state)];
        const QString state = row.verdict.reasons.isEmpty() ? QStringLiteral("в порядке") : row.verdict.reasons.join(QLatin1String("; "));
        const qint64 silent = row.entry->heard.secsTo(now);
        QString bell, result, onset;
        qint64 bellKey = 0;
        // Three cases: a reported bell is shown with its time and kind, a bell expected but not
        // reported gives "нет", and with neither the cell is blank. The last two keep the key 0,
        // which sorts before any bell after 1970.
        if (r.lastBell) {
            bell = shownTime(r.lastBell->when, now) + QLatin1Char(' ') + bellKindText(r.lastBell->kind);
            bellKey = r.lastBell->when.toMSecsSinceEpoch();
            result = r.lastBell->outcome;
            if (r.lastBell->onsetMs)
                onset = QString::number(*r.lastBell->onsetMs);
        } else if (r.expectedBell.isValid()) {
            bell = QStringLiteral("нет");
        }
        QString clock = r.clockOffsetMs ? offsetText(*r.clockOffsetMs) : QString();
        // The warning goes on a line of its own under the offset, as cell() turns the newline into
        // a break; without an offset it stands alone.
        if (!r.clockWarning.isEmpty())
            clock += (clock.isEmpty() ? QString() : QStringLiteral("\n")) + r.clockWarning;
        QString trouble = r.trouble;
        if (!trouble.isEmpty() && r.troubleAt.isValid())
            trouble = shownTime(r.troubleAt, now) + QStringLiteral(": ") + trouble;
        // Both values go in by one arg() call, so a classroom name that contains something like %1
        // is not taken for a place marker.
        body += QStringLiteral("<tr class=\"%1\" data-name=\"%2\">").arg(QLatin1String(stateName(row.verdict.state)), esc(r.name));
        body += cell(r.name);
        // The key turns the state round: alarm 0, warning 1, ok 2, so the first click on the
        // heading brings the alarms to the top.
        body += cell(state, QString::number(2 - int(row.verdict.state)));
        // The silence is negated for the key, so ascending order starts with the classroom silent
        // longest and agrees with the order of the times shown.
        body += cell(row.entry->heard.toLocalTime().toString(QStringLiteral("HH:mm:ss")) + QLatin1Char('\n') + agoText(silent),
                     sortNumber(-silent));
        body += cell(bell, sortNumber(bellKey));
        body += cell(result);
        body += cell(onset, onset.isEmpty() ? QString() : sortNumber(onset.toLongLong()));
        body += cell(r.scheme);
        body += cell(r.dayKind);
        body += cell(sourceText(r));
        // An unset output leaves the cell blank, while one that is set but empty is shown as
        // having no output; the two must not be merged.
        body += cell(!r.audioOutput ? QString() : r.audioOutput->isEmpty() ? QStringLiteral("нет выхода") : *r.audioOutput);
        // The key is the size of the offset without its sign, so 2000 ms slow and 2000 ms fast
        // sort together. Without an offset the warning text is what gets compared.
        body += cell(clock, r.clockOffsetMs ? sortNumber(qAbs(*r.clockOffsetMs)) : QString());
        body += cell(trouble);
        body += cell(row.entry->address);
        body += cell(r.version);
        body += QStringLiteral("</tr>\n");
    }
    const int alarm = counts[int(StatusVerdict::State::Alarm)], warning = counts[int(StatusVerdict::State::Warning)],
              ok = counts[int(StatusVerdict::State::Ok)];
    // arg() fills in %1 here, so a percent sign in the styles must not be followed directly by a
    // digit; "90%}" is left as it is. The refresh tag sits in noscript because with scripts on the
    // page reloads itself.
    QString html = QStringLiteral(
        "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n<title>Компьютеры</title>\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<noscript><meta http-equiv=\"refresh\" content=\"%1\"></noscript>\n"
        "<style>\n"
        "body{font-family:sans-serif;margin:1em;color:#111}\n"
        "table{border-collapse:collapse;font-size:90%}\n"
        "th,td{border:1px solid #bbb;padding:.25em .5em;text-align:left;vertical-align:top}\n"
        "th{background:#eee;cursor:pointer;user-select:none;position:sticky;top:0}\n"
        "th[aria-sort=ascending]::after{content:\" \\25B2\"}th[aria-sort=descending]::after{content:\" \\25BC\"}\n"
        "tr.alarm td{background:#f6c6c6}tr.warning td{background:#fbeeb8}\n"
        ".alarm-count{color:#a00;font-weight:bold}.warning-count{color:#850}\n"
        "#summary{font-size:120%}.legend{color:#555;font-size:85%;max-width:60em}\n"
        "</style>\n<script src=\"/status.js\" defer></script>\n</head>\n<body>\n<h1>Компьютеры</h1>\n")
                       .arg(kStatusPageRefreshSeconds);
    html += QStringLiteral("<p id=\"summary\">Всего: %1. <span class=\"alarm-count\">Требуют внимания: %2.</span> "
                           "<span class=\"warning-count\">С замечаниями: %3.</span> В порядке: %4.</p>\n")
                .arg(rows.size())
                .arg(alarm)
                .arg(warning)
                .arg(ok);
    html += QStringLiteral("<p>Сведения на %1; страница обновляется каждые %2 с. Нажмите на заголовок столбца, чтобы "
                           "упорядочить строки.</p>\n")
                .arg(now.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")))
                .arg(kStatusPageRefreshSeconds);
    // The headings must stay in the order of the cell() calls above: the script takes the index of
    // the clicked heading as the index of the cell to compare in each row.
    html += QStringLiteral(
        "<table id=\"rooms\">\n<thead><tr><th>Компьютер</th><th>Состояние</th><th>Последний отчет</th>"
        "<th>Последний звонок</th><th>Результат</th><th>Задержка, мс</th><th>Схема</th><th>День</th>"
        "<th>Расписание</th><th>Звук</th><th>Часы</th><th>Последняя неполадка</th><th>Адрес</th>"
        "<th>Версия</th></tr></thead>\n<tbody>\n");
    html += body;
    // The legend is fixed text and not built from judgeStatus, so a change to the rules there has
    // to be repeated here.
    html += QStringLiteral(
        "</tbody>\n</table>\n<p class=\"legend\">Красная строка: отчетов нет дольше двух промежутков между ними, "
        "последний положенный звонок не прозвучал или его не слышно, нет звукового выхода, часы расходятся с "
        "сервером больше чем на 2 с. Желтая строка: компьютер сам сомневается в своих часах, звонит по "
        "сохраненной копии расписания или звонок молчал намеренно (тихий день, тревога).</p>\n</body>\n</html>\n");
    return html.toUtf8();
}

QByteArray statusPageScript()
{
    // The literal stops inside the setTimeout call, so that the delay in milliseconds can be added
    // from the same constant as the page's own refresh text. Sorting a column ascending makes the
    // next click on it descending. The choice is stored as [column, direction] and applied again
    // after the reload; with nothing stored, the rows keep the order the server gave them. The try
    // blocks let sorting go on where the browser denies session storage.
    return QByteArrayLiteral(R"JS('use strict';
// Sorting by a column (a click or Enter on its heading; again for the other way), kept across the
// reload that comes every 30 s.
(function () {
  var table = document.getElementById('rooms');
  if (!table) return;
  var body = table.tBodies[0];
  var heads = table.tHead.rows[0].cells;
  function key(row, col) {
    var c = row.cells[col];
    var v = c.getAttribute('data-sort');
    return v !== null ? v : c.textContent;
  }
  function sortBy(col, dir) {
    var rows = Array.prototype.slice.call(body.rows);
    rows.sort(function (a, b) { return dir * key(a, col).localeCompare(key(b, col), 'ru'); });
    rows.forEach(function (r) { body.appendChild(r); });
    for (var i = 0; i < heads.length; ++i) heads[i].removeAttribute('aria-sort');
    heads[col].setAttribute('aria-sort', dir > 0 ? 'ascending' : 'descending');
  }
  Array.prototype.forEach.call(heads, function (th, col) {
    th.tabIndex = 0;
    function go() {
      var dir = th.getAttribute('aria-sort') === 'ascending' ? -1 : 1;
      sortBy(col, dir);
      try { sessionStorage.setItem('zvonok-sort', JSON.stringify([col, dir])); } catch (e) {}
    }
    th.addEventListener('click', go);
    th.addEventListener('keydown', function (e) {
      if (e.key === 'Enter' || e.key === ' ') { e.preventDefault(); go(); }
    });
  });
  try {
    var saved = JSON.parse(sessionStorage.getItem('zvonok-sort'));
    if (saved && saved[0] < heads.length) sortBy(saved[0], saved[1] < 0 ? -1 : 1);
  } catch (e) {}
  setTimeout(function () { location.reload(); }, )JS")
        + QByteArray::number(kStatusPageRefreshSeconds * 1000) + QByteArrayLiteral(");\n})();\n");
}

QByteArray statusJson(const QList<StatusBoard::Entry> &entries, const QDateTime &now)
{
    const QList<Row> rows = judged(entries, now);
    // An invalid time becomes null instead of an empty string, so its key is present in every
    // case.
    const auto time = [](const QDateTime &t) { return t.isValid() ? QJsonValue(t.toString(Qt::ISODate)) : QJsonValue(); };
    QJsonArray list;
    int counts[3] = {0, 0, 0};
    for (const Row &row : rows) {
        const StatusReport &r = row.entry->report;
        ++counts[int(row.verdict.state)];
        QJsonObject o{
            {QStringLiteral("name"), r.name},
            {QStringLiteral("state"), QLatin1String(stateName(row.verdict.state))},
            {QStringLiteral("reasons"), QJsonArray::fromStringList(row.verdict.reasons)},
            {QStringLiteral("heard"), time(row.entry->heard)},
            {QStringLiteral("address"), row.entry->address},
            {QStringLiteral("version"), r.version},
            {QStringLiteral("source"), r.serverSource ? QStringLiteral("server") : QStringLiteral("local")},
            {QStringLiteral("storedCopy"), r.onStoredCopy},
            {QStringLiteral("copyAgeSeconds"), r.copyAgeSeconds ? QJsonValue(double(*r.copyAgeSeconds)) : QJsonValue()},
            {QStringLiteral("scheme"), r.scheme},
            {QStringLiteral("day"), r.dayKind},
            {QStringLiteral("expectedBell"), time(r.expectedBell)},
            {QStringLiteral("audio"), r.audioOutput ? QJsonValue(*r.audioOutput) : QJsonValue()},
            {QStringLiteral("clockWarning"), r.clockWarning},
            {QStringLiteral("clockOffsetMs"), r.clockOffsetMs ? QJsonValue(double(*r.clockOffsetMs)) : QJsonValue()},
            {QStringLiteral("trouble"), r.trouble},
            {QStringLiteral("troubleTime"), time(r.troubleAt)},
            {QStringLiteral("intervalSeconds"), r.intervalSeconds},
        };
        // Unlike the unset values above, which appear as null, a classroom without a last bell has
        // no "lastBell" key at all, so readers must test for it.
        if (r.lastBell)
            o.insert(QStringLiteral("lastBell"),
                     QJsonObject{{QStringLiteral("time"), time(r.lastBell->when)},
                                 {QStringLiteral("kind"), r.lastBell->kind},
                                 {QStringLiteral("result"), r.lastBell->outcome},
                                 {QStringLiteral("onsetMs"), r.lastBell->onsetMs ? QJsonValue(*r.lastBell->onsetMs) : QJsonValue()}});
        list.append(o);
    }
    // Each row was counted under exactly one state, so the three counts add up to the total.
    const QJsonObject doc{
        {QStringLiteral("now"), time(now)},
        {QStringLiteral("counts"), QJsonObject{{QStringLiteral("total"), int(rows.size())},
                                               {QStringLiteral("alarm"), counts[int(StatusVerdict::State::Alarm)]},
                                               {QStringLiteral("warning"), counts[int(StatusVerdict::State::Warning)]},
                                               {QStringLiteral("ok"), counts[int(StatusVerdict::State::Ok)]}}},
        {QStringLiteral("classrooms"), list},
    };
    return QJsonDocument(doc).toJson(QJsonDocument::Indented);
}

} // namespace zv
