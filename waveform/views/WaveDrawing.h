#pragma once
// WaveDrawing - the waveform editor's edit and draw commands: the Edit menu's commands and
// the expression entry and zoom out of the active waveform window, and the editing modes
// that change what a mouse action in a window does (drawing with a tool, zooming in,
// placing a library waveform). One mode at a time: entering one ends the others. The
// drawing tool is this object's; the waveform windows hear of it through a signal. The
// modes' check marks are set on the command actions, the mode's name in the status
// window.

#include <QObject>
#include <QPointer>

#include <memory>
#include <string>

class GraphicObj;
class StatusView;
class WaveEditView;
class WaveModel;

namespace numora {
class CommandActions;
}  // namespace numora

class WaveDrawing : public QObject {
    Q_OBJECT

public:
    WaveDrawing(WaveModel& model, StatusView* status, QObject* parent = nullptr);
    ~WaveDrawing() override;

    // The actions whose marks the modes set (made after this object).
    void setActions(numora::CommandActions* actions) { actions_ = actions; }

    // Ends the current mode but kept (1 drawing, 2 zoom, 3 placing; 0 none kept).
    void leaveMode(int kept);
    void setInsertMode(bool on);
    GraphicObj* currentTool() const { return drawingTool_.get(); }
    // The mode's name in the status window.
    void setStatusCaption(const std::string& text);
    // The drawing tool goes (the main window closes).
    void dropTool() { setDrawingTool(nullptr); }

    // An Edit command on the active waveform window.
    void editCommand(void (WaveEditView::*command)());

public slots:
    // The active window's expression entry and zoom out (a box asks for a window first).
    bool editExpression();
    bool zoomOut();
    // Draw > Freehand (0), Line (1), Curve Fitting (2): the tool's mode on, or off again.
    bool drawCommand(int tool);
    // Waveforms > Zoom In: each drag zooms, until chosen again.
    bool zoomInMode();

signals:
    // The drawing tool changed (null: freehand or none); told before the old one goes.
    void currentToolChanged(GraphicObj* tool);

private:
    // command on the active waveform window; without one a box asks for a window first.
    bool askActiveView(void (WaveEditView::*command)());
    void selectTool();
    void setDrawingTool(std::unique_ptr<GraphicObj> tool);

    WaveModel& model_;
    QPointer<StatusView> status_;
    numora::CommandActions* actions_ = nullptr;
    int currentTool_ = -3;
    std::unique_ptr<GraphicObj> drawingTool_;
};
