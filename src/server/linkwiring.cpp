#include "server/linkwiring.h"

#include "engine/errors.h"
#include "engine/stripwindow.h"
#include "server/linktrouble.h"
#include "server/serverlink.h"
#include "settings/settingswindow.h"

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
    QHash<int, QPointer<QMessageBox>> open;
};

// A notice that never waits for the user: a tray balloon, or a box that closes itself without a tray.
void tell(StripWindow *form1, Notices &n, LinkTrouble kind, const QString &text)
{
    if (!n.memory.tell(kind))
        return;
    if (form1->trayMessage(QStringLiteral("Кварелла"), text))
        return;
    if (QMessageBox *old = n.open.value(int(kind)))
        old->close();
    n.open[int(kind)] = showErrorBriefly(text);
}

void waitWithout(StripWindow *form1, const QString &text)
{
    form1->hideArrows();
    form1->setStripText(text);
    form1->Label1->show();
    form1->Timer2.setEnabled(false);
}
} // namespace

void clearStoredCopyNote(StripWindow *form1)
{
    form1->setTrayNote(QStringLiteral("stored copy"), {});
}

void wireServerLink(ServerLink *link, SettingsWindow *form3, StripWindow *form1, Shared &shared)
{
    auto notices = std::make_shared<Notices>();
    QObject::connect(link, &ServerLink::noServerData, form3, [form1] {
        form1->hideArrows();
        form1->setStripText(QStringLiteral("Не указаны данные сервера\r\nПроверьте настройки"));
    });
    QObject::connect(link, &ServerLink::waiting, form3,
                     [form1] { waitWithout(form1, QStringLiteral("Ожидание подключения ...\r\nПроверьте настройки")); });
    QObject::connect(link, &ServerLink::listMissing, form3,
                     [form1] { waitWithout(form1, QStringLiteral("Список звонков отсутствует на сервере")); });
    // The strip's first line names the scheme in use: select it again in the new list.
    QObject::connect(link, &ServerLink::refreshing, form3, [form1, &shared] {
        const QString text = form1->stripText();
        const qsizetype p = text.indexOf(QStringLiteral("\r\n"));
        shared.tek_spis = p < 0 ? QString() : text.left(p);
    });
    QObject::connect(link, &ServerLink::listStored, form3, [form1, form3] {
        clearStoredCopyNote(form1);
        form3->LoadSpisok();
    });
    QObject::connect(link, &ServerLink::storedCopyLoaded, form3, [form3] { form3->LoadSpisok(); });
    QObject::connect(link, &ServerLink::storedCopyInUse, form3, [form1, notices](const QDateTime &when) {
        const QString note = QStringLiteral("Сервер недоступен. Звонки идут по сохраненной копии расписания от %1.")
                                 .arg(when.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
        form1->setTrayNote(QStringLiteral("stored copy"), note);
        tell(form1, *notices, LinkTrouble::Unreachable, note);
    });
    QObject::connect(link, &ServerLink::trouble, form3, [form1, notices](LinkTrouble kind, const QString &text) {
        tell(form1, *notices, kind, text + QStringLiteral("\nЗвонки идут по уже загруженному расписанию."));
    });
    QObject::connect(link, &ServerLink::troubleGone, form3, [notices] { notices->memory.allGone(); });
    QObject::connect(link, &ServerLink::problem, form3, [](const QString &text) { showErrorBriefly(text); });
}

} // namespace zv
