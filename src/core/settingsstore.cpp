/*
 * Checks typed options before they are saved, fits options just read to the voices on hand, and
 * keeps setting.ini and options.ini in the program folder. When setting.ini is missing, load()
 * writes the options it was given and calls itself to read them back, so a first start goes
 * through the same parsing as a later one. The free functions here work on copies and touch no
 * file; the caller puts their results in force.
 */
#include "core/settingsstore.h"

#include "core/autostart.h"
#include "core/textfile.h"

#include <QDir>
#include <QFileInfo>

namespace zv {

SettingsCheck checkSettings(const Settings &settings)
{
    SettingsCheck c{settings, {}, {}};
    const std::optional<qint64> port = wholeNumber(settings.port);
    if (!port) {
        // A port that is no whole number is dropped without a notice and the rest can still be
        // saved, while a number out of range, such as 70000, refuses the whole save before the
        // address is looked at.
        c.settings.port.clear();
    } else if (*port < 1 || *port > 65535) {
        c.refusal = QStringLiteral("Порт сервера должен быть числом от 1 до 65535.\nНастройки не сохранены.");
        return c;
    }
    // Only an IPv4 address is kept; a host name would be lost without a word.
    if (!settings.ip.isEmpty() && !isIpv4Address(settings.ip)) {
        c.addressNotice = QStringLiteral("«%1» не сохранен: нужен IP-адрес сервера, например 192.168.1.10").arg(settings.ip);
        c.settings.ip.clear();
    }
    return c;
}

Settings firstStartSettings(Settings current, const VoiceNames &voices)
{
    current.sound = {QString(), QString(), voices[2].value(0)};
    return current;
}

int voiceIndex(const QStringList &names, const QString &stored)
{
    // Position 0 and "not found" both end as 0, so only a later match needs telling apart: in {a,
    // b, a} the stored name a gives 2, and an unknown name gives 0.
    const qsizetype last = names.lastIndexOf(stored);
    return last > 0 ? int(last) : (names.isEmpty() ? -1 : 0);
}

Settings settingsInForce(Settings read, const Settings &current, const VoiceNames &voices)
{
    if (read.colour == TextColour::Unchanged)
        read.colour = current.colour;
    for (int k = 0; k < 3; ++k) {
        const int at = voiceIndex(voices[k], read.sound[k]);
        read.sound[k] = at < 0 ? QString() : voices[k].at(at);
    }
    return read;
}

SettingsStore::SettingsStore(const QString &programDir, QString executable)
    : paths_(programDir), executable_(std::move(executable))
{
}

QString SettingsStore::save(const Settings &settings) const
{
    QString err = writeAnsiLines(paths_.settingsFile(), settingLines(settings));
    // options.ini is written only once setting.ini has succeeded, so the error returned is the
    // first one met.
    if (err.isEmpty())
        err = writeAnsiLines(paths_.optionsFile(), extraOptionLines(settings));
    return err.isEmpty() ? QString() : QStringLiteral("Настройки не сохранены.\n") + err;
}

QString SettingsStore::applyAutostart(bool on) const
{
    // The qualifier is needed: without it the name would find this method, not the free function.
    return zv::applyAutostart(on, executable_, paths_.folder());
}

SettingsLoad SettingsStore::load(const Settings &current) const
{
    SettingsLoad result{current, {}, false};
    const ReadResult r = readAnsiLines(paths_.settingsFile());
    QStringList failed;   // told in one message at the end
    if (!r.exists) {
        const QString err = save(current);
        if (err.isEmpty()) {
            // The nested call finds the file now and also makes the folders; its own result has
            // `written` false, so the flag is set here.
            SettingsLoad again = load(current);
            again.written = true;
            return again;
        }
        // The folder cannot be written: the program runs on the options it holds.
        failed << (QFileInfo(paths_.folder()).isWritable() ? err : QStringLiteral("Настройки (setting.ini) не сохранены."));
    } else if (!r.ok) {
        result.problems << r.error + QStringLiteral("\nПрограмма работает с прежними настройками.");
    } else {
        result.settings = parseSettingLines(r.lines);
        // No options.ini is a folder of an older program: the defaults stand.
        if (const ReadResult extra = readAnsiLines(paths_.optionsFile()); extra.exists && !extra.ok) {
            // These two belong to options.ini, so they fall back to `current` while what
            // setting.ini gave is kept.
            result.settings.levelling = current.levelling;
            result.settings.computerName = current.computerName;
            result.problems << extra.error + QStringLiteral("\nПрограмма работает с прежними настройками.");
        } else {
            parseExtraOptionLines(extra.lines, result.settings);
        }
    }

    QStringList folders;
    for (const QString &folder : paths_.keptFolders())
        if (!QDir().mkpath(folder))
            folders << QFileInfo(folder).fileName();
    if (!folders.isEmpty())
        failed << QStringLiteral("Не созданы папки: %1.").arg(folders.join(QStringLiteral(", ")));
    if (!failed.isEmpty()) {
        const QFileInfo dir(paths_.folder());
        // A missing folder is not writable either, so its existence is tested first to give the
        // truer reason.
        const QString why = !dir.isDir()         ? QStringLiteral("Папка программы %1 недоступна.")
                            : !dir.isWritable() ? QStringLiteral("Нет права записи в папку программы %1.")
                                                : QStringLiteral("Не удалось записать в папку программы %1.");
        QString text = why.arg(QDir::toNativeSeparators(paths_.folder())) + QLatin1Char('\n') + failed.join(QLatin1Char('\n'));
        // Still missing here means that the first-start save failed, for a successful one has
        // already returned.
        if (!r.exists)
            text += QStringLiteral("\nПрограмма работает с настройками по умолчанию.");
        result.problems << text;
    }
    return result;
}

} // namespace zv
