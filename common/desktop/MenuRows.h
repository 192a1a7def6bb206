// MenuRows - a desktop program's menus as tables of rows: the command an item runs, its
// label (with the key's name after a tab, as the menu shows it), its status-line text, its
// key and whether it carries a mark. Each program keeps its own tables and makes its own
// actions; this is the one loop that turns a table into menu items.
#pragma once

#include <QAction>
#include <QKeyCombination>
#include <QKeySequence>
#include <QMenu>
#include <cstddef>

namespace numora {

template <class Command>
struct MenuRow {
    Command command;
    const char* label;
    const char* status;
    QKeyCombination key;
    bool checkable;
};

// The key of a row that has none.
inline constexpr QKeyCombination noMenuKey(Qt::Key_unknown);

// Adds the rows to menu in order: a separator for a row whose command is `separator`,
// otherwise the action make(row) answers, given the row's key.
template <class Command, class Make>
void addMenuRows(QMenu* menu, const MenuRow<Command>* rows, std::size_t count, Command separator, Make make) {
    for (std::size_t i = 0; i < count; ++i) {
        const MenuRow<Command>& r = rows[i];
        if (r.command == separator) {
            menu->addSeparator();
            continue;
        }
        QAction* a = make(r);
        if (r.key.key() != Qt::Key_unknown) a->setShortcut(QKeySequence(r.key));
        menu->addAction(a);
    }
}

}  // namespace numora
