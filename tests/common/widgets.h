#pragma once
// Finding a window's controls as a screen reader does: by accessible name, or a menu item by its text.
#include <QAction>
#include <QMenu>
#include <QWidget>

namespace zvtest {

// The control of that accessible name under `root`; null when there is none.
template <typename T>
T *control(const QObject *root, const QString &name)
{
    for (T *w : root->findChildren<T *>())
        if (w->accessibleName() == name)
            return w;
    return nullptr;
}

// The menu item of that text under `root`, in its menus and submenus; null when there is none.
inline QAction *menuItem(const QObject *root, const QString &text)
{
    for (QMenu *menu : root->findChildren<QMenu *>())
        for (QAction *a : menu->actions())
            if (a->text() == text)
                return a;
    return nullptr;
}

} // namespace zvtest
