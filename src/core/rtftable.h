#pragma once
// One weekday's bells as a bordered rich-text table for word processors.
#include "core/editorgrid.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace zv {

// The 11 x 5 table: a header row, then per lesson row its label, start, end, duration, break.
QList<QStringList> dayTable(const QStringList &labels, const GridTexts &g);
// The RTF as Windows-1251 bytes, as the header declares.
QByteArray rtfBytes(const QList<QStringList> &table);
// The same table as plain text: cells separated by tabs, rows by line ends.
QString plainText(const QList<QStringList> &table);

} // namespace zv
