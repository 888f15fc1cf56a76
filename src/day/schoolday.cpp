#include "day/schoolday.h"

#include "core/journal.h"

namespace zv {

SchoolDay::SchoolDay(SecondTimer::Clock clock, QObject *parent) : QObject(parent), timer_(std::move(clock))
{
    connect(&timer_, &SecondTimer::timeout, this, &SchoolDay::tick);
}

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
    emit settingsApplied(settings);
}

void SchoolDay::showStripText(const QString &text)
{
    if (text == stripText_)
        return;
    stripText_ = text;
    emit stripTextChanged(text);
}

void SchoolDay::stepScheme(int delta)
{
    const LoadStatus st = shared_.stepScheme(delta);
    if (!st.error.isEmpty())
        emit problem(st.error);
}

void SchoolDay::tick(const QDateTime &now)
{
    const TickReport r = engine_.tick(now, {settings_.announce, settings_.inTurn});
    if (r.text) {
        emit tickTextShown(*r.text);
        showStripText(*r.text);
    }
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
