#pragma once
// VShortcuts - a frame window's key dictionary: key codes (VKeyCode) bound
// to menu items, looked up by an application-wide event filter before the
// focused widget sees the key, so a bound key fires its item whichever child
// has the focus. The first binding of a code wins; a disabled item's key
// does nothing and goes on to the widget; its state is refreshed as if its
// popup opened before it is checked, since states are set as popups open. While a modal dialog is open the
// frame's keys are not looked up.

#include <QObject>
#include <QPointer>
#include <map>

class QAction;
class QWidget;

namespace numora {

class VShortcuts : public QObject {
public:
    // Looks keys up for the widgets of frame's window.
    explicit VShortcuts(QWidget* frame);
    ~VShortcuts() override;

    // Binds code to item; answers false when the code is bound already.
    bool add(int code, QAction* item);
    void remove(int code);
    QAction* find(int code) const;
    // Fires the item bound to code when it is enabled; answers whether it fired.
    bool translateKey(int code);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* frame_;
    // An item deleted with its menu drops out of the dictionary by itself.
    std::map<int, QPointer<QAction>> keys_;
};

}  // namespace numora
