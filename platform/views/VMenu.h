#pragma once
// VMenu - a popup of a program's menu bar, filled from a table. Items are
// addressed by position (separators count) and fire their command with the
// item's identifier, a number unique in the program, so a command that
// serves several items can tell which one invoked it. Labels carry the
// shortcut's name after a tab; the key itself goes into the frame's key
// dictionary (VShortcuts), never into Qt's shortcut map, so the program's
// own dictionary decides. Check marks are set by the program only, never by
// a click. Each time the popup opens the notifier is told
// first, which is where the program sets the items' states.

#include <QMenu>
#include <functional>

namespace numora {

class VShortcuts;

class VMenu : public QMenu {
public:
    using Command = std::function<bool(int item)>;

    VMenu(const QString& title, QWidget* parent);

    // Appends an item; an empty label without command is a separator. A
    // non-zero key is bound in keys (when given). Answers the item.
    QAction* addItem(const char* label, Command command, const char* status, int key = 0, VShortcuts* keys = nullptr);

    int count() const;
    QAction* item(int position) const;
    // The position of the item with this identifier, or -1.
    int positionOf(int id) const;
    static int idOf(const QAction* item);
    // The shortcut code an item was given (0: none).
    static int keyOf(const QAction* item);
};

}  // namespace numora
