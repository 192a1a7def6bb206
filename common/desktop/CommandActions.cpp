/*
 * Turns tables of rows into QActions, kept both by name and in row order, puts them into menus
 * numbered by popup and into a tool bar of buttons, and offers lookups by name that stop the
 * program when a name is unknown. Every action's trigger goes through one lambda: it undoes Qt's
 * check toggle, signals triggered, then signals running and calls the row's slot unless held, and
 * finally signals executed. The state setters compare before they change anything, so Qt emits no
 * change signal for a state that stays the same.
 */
#include "common/desktop/CommandActions.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace numora {

CommandActions::CommandActions(QMainWindow* frame) : QObject(frame), frame_(frame) {}

QAction* CommandActions::make(const Row& row) {
    auto* a = new QAction(QString::fromLatin1(row.label), this);
    const QString name = QString::fromLatin1(row.name);
    a->setObjectName(name);
    a->setStatusTip(QString::fromLatin1(row.status));
    a->setToolTip(QString::fromLatin1(row.status));
    // The row's own text is stored apart from the status tip, which setTip may replace; rowStatus
    // reads this copy back.
    a->setProperty("rowStatus", QString::fromLatin1(row.status));
    a->setCheckable(row.checkable);
    // The tool bar's pictures stay out of the menus.
    a->setIconVisibleInMenu(false);
    if (row.key.key() != Qt::Key_unknown) a->setShortcut(QKeySequence(row.key));
    // Copied so that the lambda does not refer to the row, which lives in the caller's initializer
    // list.
    Slot slot = row.slot;
    connect(a, &QAction::triggered, this, [this, a, name, slot](bool checked) {
        // The mark is the program's to set: Qt's own toggle is taken back first.
        if (a->isCheckable()) a->setChecked(!checked);
        emit triggered(name);
        if (!held_) {
            emit running(name);
            if (slot) slot();
        }
        emit executed(name);
    });
    // A duplicate name stops the program; otherwise QHash would keep only the later action under
    // that name.
    if (byName_.contains(name)) qFatal("CommandActions: two rows named %s", row.name);
    byName_.insert(name, a);
    all_ << a;
    return a;
}

QMenu* CommandActions::addMenu(int popup, const char* title, std::initializer_list<Row> rows, bool inBar) {
    auto* menu = new QMenu(QString::fromLatin1(title), frame_);
    popups_.insert(popup, menu);
    connect(menu, &QMenu::aboutToShow, this, [this, popup] { emit popupOpening(popup); });
    for (const Row& r : rows) {
        // A row with a null name becomes a separator, and no action is made for it.
        if (r.name == nullptr)
            menu->addSeparator();
        else
            menu->addAction(make(r));
    }
    if (inBar) frame_->menuBar()->addMenu(menu);
    return menu;
}

QAction* CommandActions::add(const Row& row) { return make(row); }

QToolBar* CommandActions::addToolBar(std::initializer_list<ToolSlot> buttons,
                                     const std::function<QIcon(const std::string&)>& picture) {
    toolBar_ = frame_->addToolBar(QStringLiteral("Tools"));
    toolBar_->setObjectName(QStringLiteral("Tools"));
    toolBar_->setMovable(false);
    toolBar_->setIconSize(QSize(16, 16));
    toolBar_->setFixedHeight(26);
    for (const ToolSlot& s : buttons) {
        auto* b = new QToolButton(toolBar_);
        b->setObjectName(QString::fromLatin1(s.picture));
        b->setAutoRaise(true);
        if (s.command == nullptr) {
            // A spacer only leaves a gap.
            b->setToolTip(QStringLiteral("Spacer"));
            b->setEnabled(false);
            // A spacer that is not asked to show is hidden and followed by a separator line; a
            // shown spacer stands as a disabled blank button.
            toolBar_->addWidget(b)->setVisible(s.shownSpacer);
            if (!s.shownSpacer) toolBar_->addSeparator();
        } else {
            // A command's row must be made before its button, or action() stops the program.
            QAction* a = action(s.command);
            a->setIcon(picture(s.picture));
            b->setDefaultAction(a);
            toolBar_->addWidget(b);
        }
        // Spacers are stored too, so slot numbers follow the order of the buttons list.
        tools_.push_back(b);
    }
    return toolBar_;
}

QAction* CommandActions::action(const char* name) const { return action(QString::fromLatin1(name)); }

QAction* CommandActions::action(const QString& name) const {
    QAction* a = byName_.value(name);
    if (a == nullptr) qFatal("CommandActions: no command named %s", qPrintable(name));
    return a;
}

QToolButton* CommandActions::toolButton(int slot) const {
    // Any slot out of range, including a negative one, answers null.
    return slot >= 0 && slot < int(tools_.size()) ? tools_[std::size_t(slot)] : nullptr;
}

QList<QAction*> CommandActions::keyed() const {
    QList<QAction*> out;
    for (QAction* a : all_)
        if (!a->shortcut().isEmpty()) out << a;
    return out;
}

QString CommandActions::rowStatus(const char* name) const { return action(name)->property("rowStatus").toString(); }

void CommandActions::set(const char* name, bool enabled) {
    QAction* a = action(name);
    if (a->isEnabled() != enabled) a->setEnabled(enabled);
}

void CommandActions::check(const char* name, bool checked) {
    QAction* a = action(name);
    if (a->isChecked() != checked) a->setChecked(checked);
}

void CommandActions::setTip(const char* name, const QString& tip) {
    QAction* a = action(name);
    if (a->statusTip() != tip) a->setStatusTip(tip);
    if (a->toolTip() != tip) a->setToolTip(tip);
}

}  // namespace numora
