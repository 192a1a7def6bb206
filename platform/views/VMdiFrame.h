#pragma once
// VMdiFrame - a program's frame window: a main window whose central widget is
// the MDI area the program's children (and the engine's graph windows) open
// in, with a status line. The MDI area is tagged windowClass=MDIClient, the
// mark by which graph windows find their client. Closing asks the program
// first, because a close request can arrive while an engine run is on the
// stack. Making a frame puts the notifier's own keys (VNotifierKeys) in place.

#include <QMainWindow>
#include <QRect>
#include <functional>

class QMdiArea;
class QMenu;
class QMdiSubWindow;

namespace numora {

class VMdiFrame : public QMainWindow {
public:
    explicit VMdiFrame(const QString& title);

    QMdiArea* mdiArea() const { return area_; }
    // Adds a child at a frame given in fractions of the client area. A child
    // still hidden when the frame first shows is placed when it first opens, by
    // the client area of that moment and at least at a size that shows some
    // lines of its text, unless it has been placed otherwise meanwhile.
    QMdiSubWindow* addChild(QWidget* child, const QString& title, double x, double y, double w, double h);
    // Lays the open children over each other, each a title bar further right
    // and down, and each at least two thirds of the client area in size.
    void cascadeChildren();
    // Shows a child closed by its close box, or restores a minimised one to
    // the state it had before (maximised stays maximised), and puts it on top.
    static void restoreChild(QMdiSubWindow* sub);
    // Minimised children come in front of the others, so no icon lies hidden
    // behind a window; a maximised one stays in front of all.
    void raiseMinimisedChildren();
    // The area lowers the icons of minimised children whenever another child
    // becomes active; called then, this puts them in front again, unless a
    // maximised child fills the area.
    void keepIconsInFront();
    // Where a child added by addChild stands when neither minimised nor
    // maximised: its geometry now, or the one it had before it was minimised
    // or maximised (an icon's rectangle is no size to restore it to).
    static QRect normalGeometry(const QMdiSubWindow* sub);
    // Shows a child closed by its close box where it was, and restores a
    // minimised one as restoreChild does, without taking the active child's
    // place or the keyboard focus.
    static void showChildBehind(QMdiSubWindow* sub);
    // The program's own status text (a running command's, "Ready"): a menu item's or
    // tool button's tip shows over it while it is pointed at, and it comes back when the
    // tip ends.
    void setStatusText(const QString& text);
    const QString& ownStatusText() const { return statusText_; }
    // Answers true when the close may go ahead; unset: always.
    void setCloseGuard(std::function<bool()> guard) { guard_ = std::move(guard); }
    // Sets the states of a popup of the frame's menus as it opens.
    void setPopupHandler(std::function<bool(QMenu*)> handler) { popup_ = std::move(handler); }
    bool popupOpening(QMenu* popup) { return popup_ ? popup_(popup) : false; }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Children added before the frame had its size are placed when it first shows.
    void showEvent(QShowEvent* event) override;
    // Watches the children; a program's own filter passes their events on here.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place(QMdiSubWindow* sub, bool readable);

    QMdiArea* area_;
    std::function<bool()> guard_;
    std::function<bool(QMenu*)> popup_;
    bool placed_ = false;
    QString statusText_;
};

}  // namespace numora
