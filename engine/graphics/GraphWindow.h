#pragma once
// GraphWindow - the graph window widget, window class "Numora_GS": a drawing
// area with scroll bars that show and move the view of the logical plane.
// Its record (GraphWindowData) holds the pictures and does the drawing-area
// work; the window registers itself in the window-handle registry and is
// named by that id everywhere outside the GUI thread.

#include <QAbstractScrollArea>

#include <cstdint>

#include "engine/graphics/GraphView.h"

class GraphWindowData;

class GraphWindow : public QAbstractScrollArea {
public:
    static constexpr const char* className = "Numora_GS";
    static constexpr const char* title = "Numora Graph";

    explicit GraphWindow(QWidget* parent = nullptr);
    ~GraphWindow() override;

    int32_t id() const { return id_; }
    GraphWindowData* data() const;
    // Sets both bars from the view; with the whole plane both are hidden.
    void setScrollBars(const GraphRect& view);

private:
    void scrollAction(Qt::Orientation orientation, int action);

    int32_t id_ = 0;
};
