#pragma once
// CommandActions - a desktop program's commands as Qt actions, built from tables of rows.
// A row is one command: its name (the action's object name, by which the program's state
// rules and its tests find it), its label (with the key's name after a tab, as the menu
// shows it), its status-line text, its key and whether it carries a mark, and the member
// it runs, bound to the object that owns the work. So a new command is a row and a
// member; there is no command number and no switch over commands.
//
// One QAction per command is shared by its menu item, its tool button and its key; Qt
// fires neither the item nor the key of a disabled action, so a greyed command's key does
// nothing. Marks are the program's: choosing a checkable command takes Qt's own toggle back
// and runs the member, and the program's state rules set the mark.
//
// Every action reports itself (triggered), runs its member unless the commands are held
// (a test records them without running anything) and reports that it is done (executed),
// after which a program brings its states up to date. Both desktop programs build their
// menus, tool bars and keys here; each keeps only its tables and its state rules.

#include <QHash>
#include <QKeyCombination>
#include <QList>
#include <QObject>
#include <QString>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class QAction;
class QIcon;
class QMainWindow;
class QMenu;
class QToolBar;
class QToolButton;

namespace numora {

class CommandActions : public QObject {
    Q_OBJECT

public:
    using Slot = std::function<void()>;

    // One command; a row without a name is a separator.
    struct Row {
        const char* name = nullptr;
        const char* label = "";
        const char* status = "";
        QKeyCombination key = QKeyCombination(Qt::Key_unknown);
        bool checkable = false;
        Slot slot;
    };

    // A tool-bar slot: the picture's name and the command of its button; a slot without a
    // command is a spacer, a gap that shows only when asked.
    struct ToolSlot {
        const char* picture;
        const char* command;
        bool shownSpacer = false;
    };

    // The key of a row that has none.
    static constexpr QKeyCombination noKey = QKeyCombination(Qt::Key_unknown);

    // The member of target that a row runs, with the arguments it is always given.
    template <class Target, class Owner, class Result, class... Params, class... Args>
    static Slot runs(Target* target, Result (Owner::*member)(Params...), Args... args) {
        Owner* owner = target;
        return [owner, member, args...] { (owner->*member)(args...); };
    }

    explicit CommandActions(QMainWindow* frame);

    // A popup of the rows, known by its number; it goes into the menu bar unless it is a
    // submenu the program places itself.
    QMenu* addMenu(int popup, const char* title, std::initializer_list<Row> rows, bool inBar = true);
    // An action in no menu (a tool button's own command, a key of the frame).
    QAction* add(const Row& row);
    // The tool bar of the slots, its buttons' pictures drawn by picture.
    QToolBar* addToolBar(std::initializer_list<ToolSlot> buttons,
                         const std::function<QIcon(const std::string&)>& picture);

    // The action of a command; a name no row gave is a fault of the program and stops it.
    QAction* action(const char* name) const;
    QAction* action(const QString& name) const;
    QAction* action(const std::string& name) const { return action(QString::fromStdString(name)); }
    QMenu* popup(int popup) const { return popups_.value(popup); }
    QMainWindow* frame() const { return frame_; }
    QToolBar* toolBar() const { return toolBar_; }
    // The button of a tool-bar slot (spacers included); null past the last.
    QToolButton* toolButton(int slot) const;
    // Every command's action, in the order of the rows.
    const QList<QAction*>& all() const { return all_; }
    // Every action that has a key.
    QList<QAction*> keyed() const;
    // The status text the command's row gives (a rule may show another for a while).
    QString rowStatus(const char* name) const;

    // States, changed only where they differ, so no signal fires for nothing.
    void set(const char* name, bool enabled);
    void check(const char* name, bool checked);
    // The status text and the tool tip.
    void setTip(const char* name, const QString& tip);

    void setHeld(bool held) { held_ = held; }
    bool held() const { return held_; }

signals:
    // A command was chosen (its item, button or key), held or not.
    void triggered(const QString& name);
    // Its member is about to run (not when held).
    void running(const QString& name);
    // The command is done (or was held): the states are to be brought up to date.
    void executed(const QString& name);
    // A popup is about to open: its states are set first.
    void popupOpening(int popup);

private:
    QAction* make(const Row& row);

    QHash<QString, QAction*> byName_;
    QList<QAction*> all_;
    QHash<int, QMenu*> popups_;
    QMainWindow* frame_;
    QToolBar* toolBar_ = nullptr;
    std::vector<QToolButton*> tools_;
    bool held_ = false;
};

}  // namespace numora
