/*
 * Builds menu items from labels, commands and key codes. addItem numbers each item, separators
 * included, from one counter shared by all menus in the program, and stores that number and the
 * key code on the action as properties. It binds the key in a VShortcuts dictionary when one is
 * given and wires a click to the item's command. count, item and positionOf address items by their
 * position among the menu's actions, while idOf and keyOf read the stored properties back, giving
 * 0 for a null item.
 */
#include "platform/views/VMenu.h"

#include "platform/views/VNotifier.h"
#include "platform/views/VShortcuts.h"

namespace numora {

namespace {
// Menu identifiers are unique over the program, as a command may compare them.
int nextId = 100;
}  // namespace

VMenu::VMenu(const QString& title, QWidget* parent) : QMenu(title, parent) {
    connect(this, &QMenu::aboutToShow, this, [this] { VNotifier::popupOpening(this); });
}

QAction* VMenu::addItem(const char* label, Command command, const char* status, int key, VShortcuts* keys) {
    QAction* a = nullptr;
    if ((label == nullptr || *label == '\0') && !command) {
        a = addSeparator();
    } else {
        a = addAction(QString::fromLatin1(label));
        a->setStatusTip(QString::fromLatin1(status != nullptr ? status : ""));
        if (command) {
            const int id = nextId;
            // Check marks are the program's: the command sets them, not the click.
            connect(a, &QAction::triggered, this, [a, command, id] {
                // Qt has already flipped a checkable action before it emits triggered; flipping it
                // back leaves the mark as the program last set it.
                if (a->isCheckable()) a->setChecked(!a->isChecked());
                command(id);
            });
        }
        if (key != 0) {
            a->setProperty("keyCode", key);
            if (keys != nullptr) keys->add(key, a);
        }
    }
    // A separator takes an identifier too, so item, separator, item get 100, 101, 102 on a fresh
    // counter; the id captured for the command equals this value.
    a->setProperty("itemId", nextId++);
    return a;
}

int VMenu::count() const { return int(actions().size()); }

QAction* VMenu::item(int position) const {
    const QList<QAction*> all = actions();
    return position >= 0 && position < all.size() ? all.at(position) : nullptr;
}

int VMenu::positionOf(int id) const {
    const QList<QAction*> all = actions();
    for (int i = 0; i < all.size(); ++i)
        if (idOf(all.at(i)) == id) return i;
    return -1;
}

int VMenu::idOf(const QAction* item) { return item != nullptr ? item->property("itemId").toInt() : 0; }

int VMenu::keyOf(const QAction* item) { return item != nullptr ? item->property("keyCode").toInt() : 0; }

}  // namespace numora
