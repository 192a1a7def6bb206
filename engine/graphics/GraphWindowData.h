#pragma once
// GraphWindowData - the record that makes a widget a graph window: its
// recorded pictures (WMF bytes, repainted by the player), its view of the
// logical plane, the rubber-band zoom, graphic input, and the Copy, Print and
// metafile outputs. A record serves a graph window's drawing area or a host's
// own widget alike: it watches the widget's events, so a host window drawn
// into behaves as a graph window without being one. At most 64 records exist
// at once; a window beyond that shows only its background. What the pictures
// paint is kept as an image of the window's size, so the window repaints
// (exposed, raised, the zoom band moved) without playing a large picture again;
// a new picture, view or size paints it afresh.
//
// Records live on the GUI thread; every member is called there.

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/graphics/GraphView.h"
#include "platform/gdi/WmfPicture.h"

class QEventLoop;
class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QWidget;
class GraphWindow;
namespace numora {
class DrawContext;
}

// One wait for graphic input; shared by the waiter and the window, so either
// may go first.
struct GraphInputWait {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool closed = false;  // the window went away: no input
    int code = 0;
    QPoint position;
    QEventLoop* loop = nullptr;  // set while a GUI-thread waiter runs its loop
};

class GraphWindowData : public QObject {
public:
    static constexpr int tableSize = 64;
    static constexpr size_t maxMetafileBytes = size_t(64) << 20;
    // The registered message through which other parts of the process command a
    // graph window by its id (WindowMessages); notify answers it.
    static constexpr const char* notifyMessage = "uMsgNumoGrpCtrlNotify";

    // Makes the record of a window (null when all 64 are taken). surface is
    // where it paints and takes the mouse; graph is the scrolling graph window,
    // or null for a host's widget.
    static GraphWindowData* create(int32_t id, QWidget* surface, GraphWindow* graph);
    // The record of a window id, or null.
    static GraphWindowData* find(int32_t id);
    ~GraphWindowData() override;

    int32_t id() const { return id_; }
    QWidget* surface() const { return surface_; }
    const GraphRect& view() const { return view_; }
    void setView(const GraphRect& view);
    bool drawing() const { return drawing_; }
    const std::vector<numora::WmfPicture>& pictures() const { return pictures_; }

    void clear();
    // The picture recording: the view goes back to the whole plane.
    void beginPicture(bool toTop);
    void endPicture(numora::WmfPicture picture);
    // A picture that could not be recorded: the pictures there were stay.
    void abandonPicture();
    // Paints the pictures under the view into a client area of the size.
    void paint(QPainter& painter, const QSize& client) const;
    // Plays every picture, in order, into the context.
    void playPictures(numora::DrawContext& dc) const;

    // Ends any rubber-band drag in progress.
    static void cancelDrags();
    // Right button: back to the whole plane when zoomed.
    void resetZoom();
    // The outputs of the pictures: 0 done, 1 failed. Each writes the pictures as they lie,
    // never recording or gathering a large picture again; one that runs out of memory fails
    // and leaves the window, the clipboard and the file system as they were.
    int copyToClipboard();
    int print();
    int writeMetafile(const std::string& path) const;
    int addMetafile(const std::string& path);
    // The registered message: wParam = M + k.
    uintptr_t notify(uintptr_t wParam, const char* text);

    // Starts a wait for a key or button; null when the window has no record.
    std::shared_ptr<GraphInputWait> startInput();
    bool inputPending() const { return input_ != nullptr; }
    // Ends a wait: the cursor and mouse are given back.
    void finishInput();
    // The logical point and fractions of a client position.
    void locate(const QPoint& p, int32_t* lx, int32_t* ly, double* fx, double* fy) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    GraphWindowData(int32_t id, QWidget* surface, GraphWindow* graph);
    bool endInput(int code, const QPoint& position);
    // The window's first picture as the clipboard's metafile holds it.
    numora::WmfPicture firstPictureAlone() const;
    // Plays the pictures onto device's one page; printer (when device is one) is aborted
    // on a page that could not be drawn whole.
    int printTo(QPagedPaintDevice& device, QPrinter* printer);
    void syncScrollBars();
    GraphRect client() const;

    int32_t id_;
    QPointer<QWidget> surface_;
    GraphWindow* graph_;
    std::vector<numora::WmfPicture> pictures_;
    GraphRect view_ = GraphView::defaultRect();
    bool drawing_ = false;
    // Rubber band, in client pixels.
    bool dragging_ = false;
    bool dragMoved_ = false;
    QPoint bandFirst_, bandSecond_;
    std::shared_ptr<GraphInputWait> input_;
    // The pictures as painted at the view and size last shown; null when stale.
    QImage painted_;
    GraphRect paintedView_;
};
