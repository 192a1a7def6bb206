#pragma once
// GraphWindowService - what the drawing driver asks of the graph windows. The
// driver runs on its engine's thread and never touches a window itself; every
// question and order goes through this interface, whose Qt implementation
// hands it to the GUI thread and waits for it there. Windows are named by
// their ids from the window-handle registry (0 = none). Tests put a recording
// implementation in its place.

#include <cstdint>
#include <string>

#include "platform/gdi/WmfPicture.h"

namespace numora {
class DrawContext;
}

// The answer of a graphic input wait.
struct GraphInput {
    int code = 0;          // the character code of a key, 1 left button, 2 right button
    int32_t logicalX = 0;  // the position in logical units under the window's view
    int32_t logicalY = 0;
    double fractionX = 0;  // the position as fractions of the client area, 0 at the
    double fractionY = 0;  // left and bottom edges, 1 at the right and top
};

class GraphWindowService {
public:
    virtual ~GraphWindowService() = default;

    // A live window: a graph window or an adopted host window not yet destroyed.
    virtual bool isLiveWindow(int32_t window) = 0;
    // True when the window has a drawing record (graph windows beyond the table have none).
    virtual bool hasRecord(int32_t window) = 0;
    // Deletes the window's pictures and repaints it empty.
    virtual void clearWindow(int32_t window) = 0;
    // A window a host answered: gives it a record and graph-window behaviour
    // when it has none. False when no such window exists.
    virtual bool adoptHostWindow(int32_t window) = 0;
    // Ends a rubber-band drag in progress.
    virtual void clearDrag() = 0;
    // A new graph window as a child of the host's MDI area, placed in 1/8000 of
    // the area's size; 0 when no host main window or MDI area is found.
    virtual int32_t createMdiChild(double left, double top, double width, double height) = 0;
    // Starts a picture: the view goes back to the whole plane and the window comes
    // to the top. The window's first picture (none when it has none), shared, not
    // copied, comes back for the new recording to begin with. False when the window
    // has no record.
    virtual bool beginPicture(int32_t window, numora::WmfPicture* firstPicture) = 0;
    // A context drawing straight onto the window while a picture is recorded, or
    // null when the window shows each picture once it is ended.
    virtual numora::DrawContext* screenContext(int32_t window) = 0;
    // The finished recording becomes the window's only picture.
    virtual void endPicture(int32_t window, numora::WmfPicture picture) = 0;
    // Ends a picture that could not be recorded: the window keeps and shows the
    // pictures it had.
    virtual void abandonPicture(int32_t window) = 0;
    // Waits for a key or a mouse button in the window. False, with nothing
    // filled in, when the window has no record or is closed before input comes.
    virtual bool waitInput(int32_t window, GraphInput* input) = 0;

    // Window management the graphics commands ask for. A window that is gone is
    // left alone; services without windows of their own may keep the defaults.
    // The window's caption (the frame's, for a child of the MDI area).
    virtual void setCaption(int32_t window, const char* caption) { (void)window, (void)caption; }
    // Gives the window the keyboard focus.
    virtual void focusWindow(int32_t window) { (void)window; }
    // Moves a window that is not minimised to left, top, right, bottom in 1/8000
    // of its parent's client area, repainting; when hostAnswers the window stays
    // and the placement becomes its client rectangle times 8000.
    virtual void placeWindow(int32_t window, double placement[4], bool hostAnswers) {
        (void)window, (void)placement, (void)hostAnswers;
    }
    // Closes and destroys a graph window the graphics opened in the host's MDI area. A
    // window a host gave (a widget of its own, or the window of a graph control) is
    // the host's: it is left as it is.
    virtual void destroyWindow(int32_t window) { (void)window; }
    // The window's pictures out to a metafile file, to the printer, and a metafile file's
    // picture added to them: 0 done, 1 failed (no such window, a file that cannot be
    // written or read as a metafile, no printer). Without windows nothing is done.
    virtual int writePictures(int32_t, const std::string&) { return 1; }
    virtual int printPictures(int32_t) { return 1; }
    virtual int addPicture(int32_t, const std::string&) { return 1; }
};
