/*
 * Runs the editor's view commands and switches among three mouse modes kept in the model: drawing
 * with a tool, zoom in, and placing a library waveform. Entering a mode calls leaveMode with that
 * mode's number, which ends each other mode through that mode's own toggle. selectTool is the draw
 * toggle: it flips the check mark of the current tool's action and sets the model's draw flag to
 * match. The drawing tool object is owned here and announced to the views with currentToolChanged.
 */
#include "waveform/views/WaveDrawing.h"

#include <QAction>

#include "common/desktop/CommandActions.h"
#include "waveform/WaveErrors.h"
#include "waveform/WaveModel.h"
#include "waveform/views/CubicSpline.h"
#include "waveform/views/GraphicObj.h"
#include "waveform/views/Line.h"
#include "waveform/views/StatusView.h"
#include "waveform/views/WaveEditView.h"

namespace {

// The Draw commands, by tool number.
const char* const toolCommands[3] = {"freehandCommand", "lineCommand", "curveCommand"};

}  // namespace

WaveDrawing::WaveDrawing(WaveModel& model, StatusView* status, QObject* parent)
    : QObject(parent), model_(model), status_(status) {}

WaveDrawing::~WaveDrawing() = default;

void WaveDrawing::setStatusCaption(const std::string& text) {
    if (status_) status_->setModeCaption(text);
}

bool WaveDrawing::editExpression() { return askActiveView(&WaveEditView::editEquation); }

bool WaveDrawing::zoomOut() { return askActiveView(&WaveEditView::zoomOut); }

bool WaveDrawing::askActiveView(void (WaveEditView::*command)()) {
    if (WaveEditView* v = WaveEditView::activeView())
        (v->*command)();
    else
        showError(WaveEditView::selectWaveformText);
    return true;
}

void WaveDrawing::editCommand(void (WaveEditView::*command)()) {
    if (WaveEditView* v = WaveEditView::activeView()) (v->*command)();
}

// Each mode is ended by its own toggle: selectTool flips draw mode and zoomInMode flips zoom mode.
// For example, leaveMode(2) while drawing calls selectTool, which unchecks the tool and clears the
// draw flag.
void WaveDrawing::leaveMode(int kept) {
    if (model_.isDrawMode() && kept != 1) selectTool();
    if (model_.isZoomMode() && kept != 2) zoomInMode();
    if (model_.isInsertMode() && kept != 3) setInsertMode(false);
}

bool WaveDrawing::drawCommand(int tool) {
    QAction* items[3] = {actions_->action(toolCommands[0]), actions_->action(toolCommands[1]),
                         actions_->action(toolCommands[2])};
    if (tool < 0 || tool > 2) return true;
    // Switching tools only unchecks the old tool's action, and draw mode stays on. currentTool_
    // starts negative, so the first choice skips this step.
    if (currentTool_ >= 0 && currentTool_ != tool && items[currentTool_]->isChecked())
        items[currentTool_]->setChecked(false);
    currentTool_ = tool;
    // An unchecked item means the tool is being turned on: tool 0 gets no object, tool 1 a Line
    // and tool 2 a CubicSpline. Choosing the checked tool again skips this, and selectTool turns
    // drawing off.
    if (!items[tool]->isChecked()) {
        static const char* const captions[] = {"FREEHAND", "LINE", "CURVE FITTING"};
        setStatusCaption(captions[tool]);
        setDrawingTool(tool == 0   ? nullptr
                       : tool == 1 ? std::unique_ptr<GraphicObj>(std::make_unique<Line>())
                                   : std::unique_ptr<GraphicObj>(std::make_unique<CubicSpline>()));
    }
    selectTool();
    return true;
}

void WaveDrawing::setDrawingTool(std::unique_ptr<GraphicObj> tool) {
    // A figure the old tool was drawing is an undo step of its own.
    if (drawingTool_) drawingTool_->finishFigure();
    // The views hear of the new tool before the old one goes.
    emit currentToolChanged(tool.get());
    drawingTool_ = std::move(tool);
}

void WaveDrawing::selectTool() {
    if (currentTool_ >= 0) {
        QAction* item = actions_->action(toolCommands[currentTool_]);
        const bool checked = item->isChecked();
        if (checked) setStatusCaption("NORMAL");
        item->setChecked(!checked);
        model_.setDrawMode(!checked);
    }
    WaveEditView* active = WaveEditView::activeView();
    // The draw flag is cleared while leaveMode runs. leaveMode(1) may call zoomInMode, whose own
    // leaveMode(2) would otherwise find draw mode on and call back into selectTool. With the flag
    // off, that chain stops after one step.
    if (model_.isDrawMode()) {
        model_.setDrawMode(false);
        leaveMode(1);
        model_.setDrawMode(true);
        if (active != nullptr) {
            active->startTool(drawingTool_.get());
            if (active->viewport()->underMouse()) active->viewport()->setCursor(Qt::CrossCursor);
        }
    } else {
        if (active != nullptr) active->viewport()->setCursor(Qt::ArrowCursor);
        setDrawingTool(nullptr);
        leaveMode(1);
    }
}

bool WaveDrawing::zoomInMode() {
    QAction* item = actions_->action("zoomInCommand");
    const bool was = item->isChecked();
    item->setChecked(!was);
    // Zoom is cleared first for the same reason: ending draw mode runs leaveMode(1), which must
    // not find zoom on and toggle back here. It is set again only when the action was just
    // checked.
    model_.setZoomMode(false);
    leaveMode(2);
    if (was) {
        setStatusCaption("NORMAL");
    } else {
        model_.setZoomMode(true);
        setStatusCaption("ZOOM");
        if (WaveEditView* active = WaveEditView::activeView()) active->zoomIn();
    }
    return true;
}

void WaveDrawing::setInsertMode(bool on) {
    WaveEditView* active = WaveEditView::activeView();
    if (on) {
        model_.setInsertMode(true);
        if (active != nullptr && active->viewport()->underMouse()) active->viewport()->setCursor(Qt::CrossCursor);
        const Waveform* picked = model_.libraryWaveform();
        setStatusCaption(picked != nullptr ? picked->name() : "");
    } else {
        if (active != nullptr) active->viewport()->setCursor(Qt::ArrowCursor);
        model_.setInsertMode(false);
        setStatusCaption("NORMAL");
    }
}
