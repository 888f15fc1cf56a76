/*
 * Gives drop-down lists that cannot be edited an accessibility interface which reports the list's
 * own name and, as its value, the current entry. Qt calls the registered factory() when an object
 * needs an interface, and gets a NamedCombo or null.
 */
#include "ui/settings/namedcombo.h"

#include <QAccessibleWidget>
#include <QComboBox>

namespace zv {

namespace {
class NamedCombo : public QAccessibleWidget {
public:
    explicit NamedCombo(QComboBox *c) : QAccessibleWidget(c, QAccessible::ComboBox) { addControllingSignal("activated(int)"); }
    QComboBox *combo() const { return static_cast<QComboBox *>(object()); }
    QString text(QAccessible::Text t) const override
    {
        // A list without a name falls back on its current entry.
        if (t == QAccessible::Name)
            return combo()->accessibleName().isEmpty() ? combo()->currentText() : combo()->accessibleName();
        if (t == QAccessible::Value)
            return combo()->currentText();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name == showMenuAction() || name == pressAction())
            combo()->showPopup();
    }
};

QAccessibleInterface *factory(const QString &key, QObject *object)
{
    if (key == QLatin1String("QComboBox"))
        // Asked once, often before the name is set: the name is read when it is needed.
        if (auto *c = qobject_cast<QComboBox *>(object); c && !c->isEditable())
            return new NamedCombo(c);
    // Null leaves the object to Qt's other factories.
    return nullptr;
}
} // namespace

void installNamedComboAccessibility()
{
    // The static's initialiser runs once, so later calls register nothing more.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace zv
