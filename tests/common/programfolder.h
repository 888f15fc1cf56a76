#pragma once
// A temporary program folder with a local scheme list and schemes.
#include "common/fixtures.h"
#include "core/textfile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace zvtest {

struct ProgramFolder {
    QTemporaryDir dir;
    QString path() const { return dir.path(); }
    QString file(const QString &rel) const { return dir.filePath(rel); }

    // The lines of a scheme whose lessons are the same on every weekday.
    static QStringList everyDay(const QStringList &lessons)
    {
        QStringList lines;
        for (int r = 0; r < 10; ++r)
            lines << everyDayLine(r < lessons.size() ? lessons[r] : QString());
        return lines;
    }
    static QStringList everyDay(const QString &lesson) { return everyDay(QStringList{lesson}); }
    void scheme(const QString &name, const QStringList &lessons, const QString &folder = "local")
    {
        QDir(dir.path()).mkpath(folder);
        QVERIFY(zv::writeAnsiLines(file(folder + "/" + name + ".ini"), everyDay(lessons)).isEmpty());
    }
    void list(const QStringList &names, const QString &folder = "local")
    {
        QDir(dir.path()).mkpath(folder);
        QVERIFY(zv::writeAnsiLines(file(folder + "/spisok.ini"),
                                   QStringList{"", "", "---", "", "", "---"} + names).isEmpty());
    }
};

} // namespace zvtest
