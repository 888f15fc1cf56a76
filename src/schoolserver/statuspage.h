#pragma once
// The board of classrooms as the office sees it: the Russian page "Компьютеры" (plain HTML, a row
// per classroom, red or yellow by the server's judgement, every report field escaped), its small
// script (sorting by a column, reloading every 30 s), and the same data as JSON for monitoring.
#include "schoolserver/statusboard.h"

#include <QByteArray>

namespace zv {

constexpr int kStatusPageRefreshSeconds = 30;

QByteArray statusPageHtml(const QList<StatusBoard::Entry> &entries, const QDateTime &now);
QByteArray statusPageScript();
QByteArray statusJson(const QList<StatusBoard::Entry> &entries, const QDateTime &now);

} // namespace zv
