/*
 * Converts the settings to the lines of setting.ini and back, does the same for the extra
 * key=value options, and checks or cleans single values. settingLines and parseSettingLines know a
 * value by its line position alone, so a change of order in one must be made in the other. The
 * extra options are found by key, so their order is free.
 */
#include "core/settingsfile.h"

#include <QRegularExpression>

#include <algorithm>

namespace zv {

namespace {
QString flag(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }
}

QStringList settingLines(const Settings &s)
{
    QStringList l;
    // The digits differ from line to line: local is "0", and voice is "1" or "2". The colour
    // Unchanged is written as "1" and so reads back as White.
    l << (s.local ? QStringLiteral("0") : QStringLiteral("1")) << flag(s.announce)
      << (s.voice ? QStringLiteral("1") : QStringLiteral("2")) << s.ip << s.port
      << (s.colour == TextColour::Black ? QStringLiteral("2") : QStringLiteral("1")) << flag(s.sidePanel) << flag(s.strip)
      << flag(s.music) << QString::number(s.bellVolume) << QString::number(s.musicVolume) << flag(s.zeroLesson);
    for (bool c : s.chosen)
        l << (c ? QStringLiteral("2") : QStringLiteral("1"));
    for (const QString &f : s.sound)
        l << f;
    l << flag(s.autostart) << flag(s.inTurn) << flag(s.breakInstead);
    return l;
}

namespace {
const QLatin1String kLevellingKey("levelling");
const QLatin1String kComputerNameKey("computer_name");
}

QStringList extraOptionLines(const Settings &s)
{
    return {kLevellingKey + QLatin1Char('=') + flag(s.levelling),
            kComputerNameKey + QLatin1Char('=') + cleanComputerName(s.computerName)};
}

void parseExtraOptionLines(const QStringList &lines, Settings &s)
{
    for (const QString &line : lines) {
        // The split is at the first "=", so a computer name such as "A=B" keeps its own sign.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1);
        // Anything but "0" turns levelling on, even an empty value. If a key is repeated, the last
        // line wins.
        if (key == kLevellingKey)
            s.levelling = value.trimmed() != QLatin1String("0");
        else if (key == kComputerNameKey)
            s.computerName = cleanComputerName(value);
    }
}

QString cleanComputerName(const QString &name)
{
    QString clean;
    // Control characters become spaces instead of vanishing, so words from two lines do not run
    // together; simplified() then merges the blanks.
    for (const QChar c : name)
        clean += (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) ? QChar(' ') : c;
    // The cut may fall just after a space, which the last trimmed() removes.
    return clean.simplified().left(kMaxComputerName).trimmed();
}

int parseVolume(const QString &line)
{
    if (line.isEmpty())
        return 100;
    bool ok = false;
    // "5000" is limited to 1000 and "-5" to 0, but a number too large for 64 bits fails to parse
    // and gives 100.
    const qlonglong v = line.toLongLong(&ok, 10);
    if (!ok)
        return 100;
    return int(std::clamp<qlonglong>(v, 0, 1000));
}

Settings parseSettingLines(const QStringList &lines)
{
    const auto line = [&](int n) { return n <= lines.size() ? lines[n - 1] : QString(); };
    const auto on = [&](int n) { return line(n) == QLatin1String("1"); };
    Settings s;
    s.local = line(1) == QLatin1String("0");
    s.announce = on(2);
    s.voice = on(3);
    s.ip = line(4);
    s.port = line(5);
    s.colour = line(6) == QLatin1String("1")   ? TextColour::White
               : line(6) == QLatin1String("2") ? TextColour::Black
                                               : TextColour::Unchanged;
    s.sidePanel = on(7);
    s.strip = on(8);
    s.music = on(9);
    s.bellVolume = parseVolume(line(10));
    s.musicVolume = parseVolume(line(11));
    s.zeroLesson = on(12);
    for (int k = 0; k < 3; ++k) {
        s.chosen[k] = line(13 + k) == QLatin1String("2");
        s.sound[k] = line(16 + k);
    }
    s.autostart = on(19);
    s.inTurn = on(20);
    s.breakInstead = on(21);
    return s;
}

bool isAddressOctet(const QString &s)
{
    const std::optional<qint64> v = wholeNumber(s);
    return v && *v >= 0 && *v <= 255;
}

bool isIpv4Address(const QString &s0)
{
    // The added dot closes the fourth part, so each pass can cut one part off the front in the
    // same way.
    QString s = s0 + QLatin1Char('.');
    QString oct[4];
    for (QString &o : oct) {
        const qsizetype p = s.indexOf(QLatin1Char('.'));
        o = p < 0 ? QString() : s.left(p);
        if (p >= 0)
            s.remove(0, p + 1);
    }
    if (oct[0].size() + oct[1].size() + oct[2].size() + oct[3].size() + 3 != s0.size())
        return false;
    for (const QString &o : oct)
        if (!isAddressOctet(o))
            return false;
    return true;
}

std::optional<qint64> wholeNumber(const QString &s)
{
    // toInt would accept blanks around the number; the pattern turns them away first.
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    if (!digits.match(s).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint32 v = s.toInt(&ok, 10);   // a 32-bit integer, as the settings read it
    // "3000000000" matches the pattern but does not fit 32 bits, so it gives nothing.
    if (!ok)
        return std::nullopt;
    return v;
}

} // namespace zv
