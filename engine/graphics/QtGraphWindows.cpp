/*
 * Implements the graph-window service on Qt widgets, which are found by id through WidgetIds and
 * through their GraphWindowData records. Each request wraps its work in GuiThread::run and writes
 * its answer into a local captured by reference. Without an application the work never runs, so
 * the method answers its default: false, 0, null, or 1 meaning failed. New MDI children go into a
 * host area that is searched for once and then remembered. Drawing pairs beginPicture with
 * endPicture or abandonPicture on the record, and waitInput brackets its wait with startInput and
 * finishInput.
 */
#include "engine/graphics/QtGraphWindows.h"

#include <QApplication>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <algorithm>

#include "engine/graphics/GraphNumbers.h"
#include "engine/graphics/GraphWindow.h"
#include "engine/graphics/GraphWindowData.h"
#include "engine/graphics/GuiThread.h"
#include "platform/system/WindowMessages.h"
#include "platform/views/WidgetIds.h"

namespace {

// The host's MDI area, remembered once found (and searched again if it goes away).
QPointer<QMdiArea>& rememberedClient() {
    // A QPointer turns null when the area is deleted, which makes findMdiClient search the
    // top-level widgets again.
    static QPointer<QMdiArea> client;
    return client;
}

// A window's frame at a placement in an area: inside it and of a usable size.
QRect insideArea(double left, double top, double width, double height, const QSize& area) {
    // graph::placeInArea does the fitting; this only wraps its pixel rectangle in a QRect.
    const graph::PixelRect r = graph::placeInArea(left, top, width, height, area.width(), area.height());
    return QRect(r.x, r.y, r.width, r.height);
}

// Whether a top-level title is the host's: the title itself, or the title with
// the name of a maximised child that the frame shows after it (" - [Name]").
bool isHostTitle(const QString& shown, const char* title) {
    const QLatin1String base(title);
    if (shown == base) return true;
    // For the title "Numora ", a shown title of "Numora  - [Graph]" matches. "Numora  - [Graph"
    // does not, because it lacks the closing bracket.
    return shown.startsWith(base + QLatin1String(" - [")) && shown.endsWith(QLatin1Char(']'));
}

QMdiArea* findMdiClient() {
    // A remembered area is answered without checking the host's title again.
    if (rememberedClient() != nullptr) return rememberedClient();
    // Top-level widgets exist only under a QApplication; a bare QCoreApplication finds no area.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return nullptr;
    const QWidgetList tops = QApplication::topLevelWidgets();
    // Titles are tried in this order. The first matching top-level window that has a child area
    // marked "MDIClient" wins and is remembered.
    for (const char* title : {"Numora ", "Numora - Executing ..."}) {
        for (QWidget* top : tops) {
            if (!isHostTitle(top->windowTitle(), title)) continue;
            for (QMdiArea* area : top->findChildren<QMdiArea*>())
                if (area->property("windowClass").toString() == QLatin1String("MDIClient")) {
                    rememberedClient() = area;
                    return area;
                }
        }
    }
    return nullptr;
}

}  // namespace

QtGraphWindows& QtGraphWindows::instance() {
    // A single shared instance, made on first use.
    static QtGraphWindows windows;
    return windows;
}

bool QtGraphWindows::isLiveWindow(int32_t window) {
    bool live = false;
    // live stays false when there is no application, because the lambda never runs.
    GuiThread::run([&] { live = numora::WidgetIds::widget(window) != nullptr; });
    return live;
}

bool QtGraphWindows::hasRecord(int32_t window) {
    bool has = false;
    GuiThread::run([&] { has = GraphWindowData::find(window) != nullptr; });
    return has;
}

void QtGraphWindows::clearWindow(int32_t window) {
    GuiThread::run([&] {
        if (GraphWindowData* d = GraphWindowData::find(window)) d->clear();
    });
}

bool QtGraphWindows::adoptHostWindow(int32_t window) {
    bool ok = false;
    GuiThread::run([&] {
        QWidget* w = numora::WidgetIds::widget(window);
        if (w == nullptr) return;
        // A window that already has a record counts as adopted, and no second record is made.
        if (GraphWindowData::find(window) != nullptr) {
            ok = true;
            return;
        }
        // A graph window without a record stays without one (the table was full).
        if (dynamic_cast<GraphWindow*>(w) != nullptr) return;
        // Host widgets that are not graph windows get a record made here. The answer is true only
        // if the record was created.
        ok = GraphWindowData::create(window, w, nullptr) != nullptr;
    });
    return ok;
}

void QtGraphWindows::clearDrag() {
    GuiThread::run([] { GraphWindowData::cancelDrags(); });
}

int32_t QtGraphWindows::createMdiChild(double left, double top, double width, double height) {
    int32_t id = 0;
    GuiThread::run([&] {
        QMdiArea* area = findMdiClient();
        if (area == nullptr) return;
        // The window is parented by addSubWindow below. If any later step returns early the widget
        // is never shown.
        auto* graph = new GraphWindow;
        // Showing a child activates it; the window the user types in keeps the keyboard.
        QMdiSubWindow* active = area->activeSubWindow();
        QPointer<QWidget> focus = QApplication::focusWidget();
        QMdiSubWindow* sub = area->addSubWindow(graph);
        sub->setWindowTitle(GraphWindow::title);
        sub->setGeometry(insideArea(left, top, width, height, area->viewport()->size()));
        const int32_t graphId = graph->id();
        QMenu* menu = sub->systemMenu();
        if (menu != nullptr) {
            menu->addSeparator();
            // The actions capture only the id. They look the window up each time they fire and do
            // nothing, answering 1, once it is gone.
            menu->addAction(QStringLiteral("Copy"), [graphId] { copy(graphId); });
            menu->addAction(QStringLiteral("Print"), [graphId] { print(graphId); });
        }
        // Closing the frame deletes it along with the graph window inside it.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        // The old child is made active again only while it is still one of the area's subwindows.
        // Its focused widget is held through a QPointer, so a deleted widget is skipped.
        if (active != nullptr && area->subWindowList().contains(active)) {
            area->setActiveSubWindow(active);
            if (focus != nullptr) focus->setFocus();
        }
        // Raising after the old child is reactivated leaves the new window on top without making
        // it active.
        sub->raise();
        id = graphId;
    });
    return id;
}

bool QtGraphWindows::beginPicture(int32_t window, numora::WmfPicture* firstPicture) {
    bool ok = false;
    GuiThread::run([&] {
        GraphWindowData* d = GraphWindowData::find(window);
        if (d == nullptr) return;
        *firstPicture = d->pictures().empty() ? numora::WmfPicture() : d->pictures().front();
        d->beginPicture(true);
        ok = true;
    });
    return ok;
}

// Qt draws on a widget only while it paints: the window shows each picture when it ends.
numora::DrawContext* QtGraphWindows::screenContext(int32_t) { return nullptr; }

void QtGraphWindows::endPicture(int32_t window, numora::WmfPicture picture) {
    GuiThread::run([&] {
        if (GraphWindowData* d = GraphWindowData::find(window)) d->endPicture(std::move(picture));
    });
}

void QtGraphWindows::abandonPicture(int32_t window) {
    GuiThread::run([&] {
        if (GraphWindowData* d = GraphWindowData::find(window)) d->abandonPicture();
    });
}

// Answers false when the window has no record, or when the window closed or lost its record during
// the wait.
bool QtGraphWindows::waitInput(int32_t window, GraphInput* input) {
    std::shared_ptr<GraphInputWait> wait;
    GuiThread::run([&] {
        // startInput hands out a wait object shared with the window. It stays valid here even if
        // the window is deleted.
        if (GraphWindowData* d = GraphWindowData::find(window)) wait = d->startInput();
    });
    if (wait == nullptr) return false;
    if (GuiThread::isCurrent()) {
        QEventLoop loop;
        {
            std::lock_guard<std::mutex> lock(wait->mutex);
            // The loop is registered under the mutex so that whoever finishes the wait can quit
            // it.
            wait->loop = &loop;
        }
        bool finished = false;
        {
            std::lock_guard<std::mutex> lock(wait->mutex);
            // finished is read only after the loop is registered, so a finish that came earlier
            // skips exec instead of waiting.
            finished = wait->finished;
        }
        if (!finished) loop.exec();
        std::lock_guard<std::mutex> lock(wait->mutex);
        // The pointer is cleared before the loop leaves scope, so nothing can reach a destroyed
        // loop.
        wait->loop = nullptr;
    } else {
        std::unique_lock<std::mutex> lock(wait->mutex);
        // Off the GUI thread, the caller blocks on the condition variable until the wait is marked
        // finished.
        wait->done.wait(lock, [&] { return wait->finished; });
    }
    bool ok = false;
    GuiThread::run([&] {
        GraphWindowData* d = GraphWindowData::find(window);
        // finishInput runs whenever the record still exists, even when the answer will be refused.
        if (d != nullptr) d->finishInput();
        std::lock_guard<std::mutex> lock(wait->mutex);
        if (wait->closed || d == nullptr) return;
        input->code = wait->code;
        // locate turns the raw position into logical and fractional coordinates on the GUI thread,
        // where the record lives.
        d->locate(wait->position, &input->logicalX, &input->logicalY, &input->fractionX, &input->fractionY);
        ok = true;
    });
    return ok;
}

namespace {

// What a caption or a close applies to: an MDI child's frame, else the window itself.
QWidget* frameOf(QWidget* w) {
    // A window with no parent is its own frame.
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    return sub != nullptr ? sub : w;
}

}  // namespace

void QtGraphWindows::setCaption(int32_t window, const char* caption) {
    GuiThread::run([&] {
        QWidget* w = numora::WidgetIds::widget(window);
        if (w == nullptr || caption == nullptr) return;
        const QString text = QString::fromLatin1(caption);
        w->setWindowTitle(text);
        // The title goes on both the window and its MDI frame, because the frame shows its own
        // title.
        frameOf(w)->setWindowTitle(text);
    });
}

void QtGraphWindows::focusWindow(int32_t window) {
    GuiThread::run([&] {
        QWidget* w = numora::WidgetIds::widget(window);
        if (w == nullptr) return;
        // An MDI child comes to the top of the area. It does not take the
        // keyboard: an active child would go under the host's window again as
        // soon as that one took the keyboard back after the run.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()); sub != nullptr && sub->mdiArea() != nullptr)
            sub->raise();
        else
            w->setFocus();
    });
}

void QtGraphWindows::placeWindow(int32_t window, double placement[4], bool hostAnswers) {
    // Starts true, so a window that cannot be found is never placed.
    bool minimized = true;
    GuiThread::run([&] {
        QWidget* w = numora::WidgetIds::widget(window);
        minimized = w == nullptr || frameOf(w)->isMinimized();
    });
    if (!minimized) place(window, placement, hostAnswers, true);
}

void QtGraphWindows::destroyWindow(int32_t window) {
    GuiThread::run([&] {
        // A null widget fails the dynamic_cast below, so an unknown id does nothing.
        QWidget* w = numora::WidgetIds::widget(window);
        // Only a graph window in an MDI frame was opened here; any other is a host's.
        if (dynamic_cast<GraphWindow*>(w) == nullptr || qobject_cast<QMdiSubWindow*>(w->parentWidget()) == nullptr)
            return;
        // Deleted now, so the id names no window once the command goes on.
        delete frameOf(w);
    });
}

// Makes a plain child of any widget known by id, with no MDI frame and no system menu. The answer
// is 0 when the parent id names no widget.
int32_t QtGraphWindows::createChild(int32_t parent, int x, int y, int width, int height) {
    int32_t id = 0;
    GuiThread::run([&] {
        QWidget* p = numora::WidgetIds::widget(parent);
        if (p == nullptr) return;
        auto* graph = new GraphWindow(p);
        graph->setGeometry(x, y, width, height);
        graph->show();
        id = graph->id();
    });
    return id;
}

uintptr_t QtGraphWindows::sendMessage(int32_t window, unsigned message, uintptr_t wParam, const char* text) {
    uintptr_t result = 0;
    GuiThread::run([&] {
        // The text pointer is passed as the integer lParam, and the answer is turned back into an
        // unsigned value.
        result = static_cast<uintptr_t>(
            numora::WindowMessages::send(window, message, wParam, reinterpret_cast<intptr_t>(text)));
    });
    return result;
}

void QtGraphWindows::place(int32_t window, double placement[4], bool hostAnswers, bool repaint) {
    GuiThread::run([&] {
        QWidget* w = numora::WidgetIds::widget(window);
        if (w == nullptr) return;
        // Reports instead of moving. A 400 by 300 client rectangle at 0,0 gives 0, 0, 3200000,
        // 2400000, since right and bottom are inclusive in QRect and get 1 added.
        if (hostAnswers) {
            const QRect client = w->rect();
            placement[0] = client.left() * 8000.0;
            placement[1] = client.top() * 8000.0;
            placement[2] = (client.right() + 1) * 8000.0;
            placement[3] = (client.bottom() + 1) * 8000.0;
            return;
        }
        // An MDI child moves as its frame inside the area's client.
        QWidget* moved = qobject_cast<QMdiSubWindow*>(w->parentWidget()) != nullptr ? w->parentWidget() : w;
        QWidget* parent = moved->parentWidget();
        // A top-level window has no parent area to place against and stays where it is.
        if (parent == nullptr) return;
        // The placement holds left, top, right and bottom; width and height are their differences.
        moved->setGeometry(insideArea(placement[0], placement[1], placement[2] - placement[0],
                                      placement[3] - placement[1], parent->size()));
        // repaint paints at once rather than queueing an update.
        if (repaint) moved->repaint();
    });
}

int QtGraphWindows::copy(int32_t window) {
    // Stays 1, meaning failed, when the window has no record or there is no application.
    int result = 1;
    GuiThread::run([&] {
        if (GraphWindowData* d = GraphWindowData::find(window)) result = d->copyToClipboard();
    });
    return result;
}

int QtGraphWindows::print(int32_t window) {
    int result = 1;
    GuiThread::run([&] {
        if (GraphWindowData* d = GraphWindowData::find(window)) result = d->print();
    });
    return result;
}

int QtGraphWindows::writePictures(int32_t window, const std::string& path) {
    int result = 1;
    GuiThread::run([&] {
        if (GraphWindowData* d = GraphWindowData::find(window)) result = d->writeMetafile(path);
    });
    return result;
}

// Printing pictures is the same as the system menu's Print.
int QtGraphWindows::printPictures(int32_t window) { return print(window); }

int QtGraphWindows::addPicture(int32_t window, const std::string& path) {
    int result = 1;
    GuiThread::run([&] {
        if (GraphWindowData* d = GraphWindowData::find(window)) result = d->addMetafile(path);
    });
    return result;
}
