/*
 * Turns the server link's signals into what the user sees: texts in the strip, a note at the tray
 * icon, notices about trouble and a reload of the scheme list. The settings window is the context
 * of every connection, so all of them end with it; the strip and the day are captured without
 * ownership and must outlive the connections. One Notices object is shared by the lambdas that
 * report trouble and the one that forgets it.
 */
#include "ui/settings/linkwiring.h"

#include "ui/common/errors.h"
#include "ui/strip/stripwindow.h"
#include "link/linktrouble.h"
#include "link/serverlink.h"
#include "ui/settings/settingswindow.h"

#include <QHash>
#include <QMessageBox>
#include <QPointer>

#include <memory>

namespace zv {

namespace {
// What the user has been told about the server: each trouble once while it lasts, and at most one
// box of each kind on screen.
struct Notices {
    TroubleMemory memory;
    // Keyed by the LinkTrouble value. A QPointer becomes null when its box is deleted, so an entry
    // left behind is harmless.
    QHash<int, QPointer<QMessageBox>> open;
};

// A notice that never waits for the user: a tray balloon, or a box that closes itself without a tray.
void tell(StripWindow *strip, Notices &n, LinkTrouble kind, const QString &text)
{
    // Asked before anything is shown: a trouble already told brings neither a balloon nor a box.
    if (!n.memory.tell(kind))
        return;
    if (strip->trayMessage(QStringLiteral("Кварелла"), text))
        return;
    if (QMessageBox *old = n.open.value(int(kind)))
        old->close();
    n.open[int(kind)] = showErrorBriefly(text);
}

// For the states without a list to ring from: the text replaces the arrows and ringing is switched
// off.
void waitWithout(SchoolDay &day, StripWindow *strip, const QString &text)
{
    strip->hideArrows();
    day.showStripText(text);
    strip->textLabel->show();
    day.setRinging(false);
}
} // namespace

void clearStoredCopyNote(StripWindow *strip)
{
    strip->setTrayNote(QStringLiteral("stored copy"), {});
}

void wireServerLink(ServerLink *link, SettingsWindow *settingsWindow, StripWindow *strip, SchoolDay &day)
{
    auto notices = std::make_shared<Notices>();
    QObject::connect(link, &ServerLink::noServerData, settingsWindow, [strip, &day] {
        strip->hideArrows();
        day.showStripText(QStringLiteral("Не указаны данные сервера\r\nПроверьте настройки"));
    });
    QObject::connect(link, &ServerLink::waiting, settingsWindow,
                     [strip, &day] { waitWithout(day, strip, QStringLiteral("Ожидание подключения ...\r\nПроверьте настройки")); });
    QObject::connect(link, &ServerLink::listMissing, settingsWindow,
                     [strip, &day] { waitWithout(day, strip, QStringLiteral("Список звонков отсутствует на сервере")); });
    // The scheme in use is selected again in the new list.
    QObject::connect(link, &ServerLink::refreshing, settingsWindow, [&day] {
        // Noted while the old scheme is still in use; an empty string means there is none to come
        // back to.
        Shared &shared = day.shared();
        shared.schemeToReselect = shared.schemeInUse() ? shared.caption() : QString();
    });
    QObject::connect(link, &ServerLink::listStored, settingsWindow, [strip, settingsWindow] {
        clearStoredCopyNote(strip);
        settingsWindow->loadSchemeList();
    });
    // Unlike listStored this leaves the tray note alone: a stored copy does not mean the server
    // answered.
    QObject::connect(link, &ServerLink::storedCopyLoaded, settingsWindow, [settingsWindow] { settingsWindow->loadSchemeList(); });
    QObject::connect(link, &ServerLink::storedCopyInUse, settingsWindow, [strip, notices](const QDateTime &when) {
        const QString note = QStringLiteral("Сервер недоступен. Звонки идут по сохраненной копии расписания от %1.")
                                 .arg(when.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
        // The note stays until clearStoredCopyNote() empties the same key, while the notice below
        // is told once.
        strip->setTrayNote(QStringLiteral("stored copy"), note);
        tell(strip, *notices, LinkTrouble::Unreachable, note);
    });
    QObject::connect(link, &ServerLink::trouble, settingsWindow, [strip, notices](LinkTrouble kind, const QString &text) {
        tell(strip, *notices, kind, text + QStringLiteral("\nЗвонки идут по уже загруженному расписанию."));
    });
    // From here on a trouble that returns is told anew.
    QObject::connect(link, &ServerLink::troubleGone, settingsWindow, [notices] { notices->memory.allGone(); });
    QObject::connect(link, &ServerLink::problem, settingsWindow, [](const QString &text) { showErrorBriefly(text); });
}

} // namespace zv
