#include "server/linkwiring.h"

#include "engine/errors.h"
#include "engine/stripwindow.h"
#include "server/serverlink.h"
#include "settings/settingswindow.h"

namespace zv {

namespace {
// A notice that never waits for the user: a tray balloon, or a non-modal box without a tray.
void notify(StripWindow *form1, const QString &text)
{
    if (!form1->trayMessage(QStringLiteral("Кварелла"), text))
        showError(text);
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
    QObject::connect(link, &ServerLink::noServerData, form3, [form1] {
        form1->hideArrows();
        form1->setStripText(QStringLiteral("Не указаны данные сервера\r\nПроверьте настройки"));
    });
    QObject::connect(link, &ServerLink::waiting, form3,
                     [form1] { waitWithout(form1, QStringLiteral("Ожидание подключения ...\r\nПроверьте настройки")); });
    QObject::connect(link, &ServerLink::listMissing, form3,
                     [form1] { waitWithout(form1, QStringLiteral("Список звонков отсутствует на сервере")); });
    // The strip's first line names the scheme in use: select it again after the refresh.
    QObject::connect(link, &ServerLink::refreshing, form3, [form1, &shared] {
        const QString text = form1->stripText();
        const qsizetype p = text.indexOf(QStringLiteral("\r\n"));
        shared.tek_spis = p < 0 ? QString() : text.left(p);
    });
    QObject::connect(link, &ServerLink::listStored, form3, [form1, form3] {
        clearStoredCopyNote(form1);
        form3->LoadSpisok();
    });
    QObject::connect(link, &ServerLink::storedCopyInUse, form3, [form1, form3](const QDateTime &when) {
        const QString note = QStringLiteral("Сервер недоступен. Звонки идут по сохраненной копии расписания от %1.")
                                 .arg(when.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
        form1->setTrayNote(QStringLiteral("stored copy"), note);
        form3->LoadSpisok();
        notify(form1, note);
    });
    QObject::connect(link, &ServerLink::refreshFailed, form3, [form1](const QString &why) {
        notify(form1, why + QStringLiteral("\nЗвонки идут по уже загруженному расписанию."));
    });
    QObject::connect(link, &ServerLink::problem, form3, [](const QString &text) { showError(text); });
}

} // namespace zv
