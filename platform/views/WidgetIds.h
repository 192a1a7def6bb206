#pragma once
// WidgetIds - the window ids of Qt widgets. A widget that must be named
// across an interface (a host's window handed to the engine, a graph window
// handed to a host) gets an id from the window-handle registry here; the id
// is dropped when the widget is destroyed, so it never names a dead widget.
// Call on the GUI thread.

#include <cstdint>

class QWidget;

namespace numora {

class WidgetIds {
public:
    static constexpr int kind = 1;
    // The widget's id, registering it on first use; 0 for null.
    static int32_t idOf(QWidget* widget);
    // The live widget of an id, or null.
    static QWidget* widget(int32_t id);
};

}  // namespace numora
