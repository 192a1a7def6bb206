#pragma once
// QtGraphWindows - the graph windows as the drawing driver sees them, on Qt.
// Each request runs on the GUI thread (handed there and waited for when the
// engine runs elsewhere). New windows open as MDI children of the host's main
// window, the top-level widget titled "Numora " (or "Numora - Executing ...";
// either may be followed by " - [Name]" while the host shows a maximised
// child), inside its MDI area, the QMdiArea whose property "windowClass" is
// "MDIClient". A graphic input wait from a thread other than the GUI thread
// waits on the window itself; on the GUI thread it runs an event loop until a
// key or button comes or the window closes.

#include <cstdint>

#include "engine/graphics/GraphWindowService.h"

class QalixProgram;

class QtGraphWindows : public GraphWindowService {
public:
    static QtGraphWindows& instance();

    bool isLiveWindow(int32_t window) override;
    bool hasRecord(int32_t window) override;
    void clearWindow(int32_t window) override;
    bool adoptHostWindow(int32_t window) override;
    void clearDrag() override;
    int32_t createMdiChild(double left, double top, double width, double height) override;
    bool beginPicture(int32_t window, numora::WmfPicture* firstPicture) override;
    numora::DrawContext* screenContext(int32_t window) override;
    void endPicture(int32_t window, numora::WmfPicture picture) override;
    void abandonPicture(int32_t window) override;
    bool waitInput(int32_t window, GraphInput* input) override;
    void setCaption(int32_t window, const char* caption) override;
    void focusWindow(int32_t window) override;
    void placeWindow(int32_t window, double placement[4], bool hostAnswers) override;
    void destroyWindow(int32_t window) override;
    int writePictures(int32_t window, const std::string& path) override;
    int printPictures(int32_t window) override;
    int addPicture(int32_t window, const std::string& path) override;

    // A graph window as a child of parent at that place; 0 when none is made.
    static int32_t createChild(int32_t parent, int x, int y, int width, int height);
    // Sends a message to a window by id (WindowMessages) on the GUI thread; text is
    // what lParam points to. Graph windows answer the registered notify message.
    static uintptr_t sendMessage(int32_t window, unsigned message, uintptr_t wParam, const char* text);
    // Places a window at left, top, right, bottom in 1/8000 of its parent's
    // client area. When the host answers window requests the window stays where
    // it is and the placement becomes its client rectangle times 8000.
    static void place(int32_t window, double placement[4], bool hostAnswers, bool repaint);
    // Copy and Print of a window's system menu; 0 done, 1 failed.
    static int copy(int32_t window);
    static int print(int32_t window);
};
