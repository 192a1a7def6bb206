// The waveform windows of the main window: opening, placing, cascading and tiling them,
// finding them, and the editing modes that change what a mouse action in them does.
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>

#include "common/desktop/InputDialog.h"
#include "waveform/BusyScope.h"
#include "waveform/DataPointList.h"
#include "waveform/QalixSession.h"
#include "waveform/WaveErrors.h"
#include "waveform/WaveModel.h"
#include "waveform/WaveUtilities.h"
#include "waveform/views/CubicSpline.h"
#include "waveform/views/Line.h"
#include "waveform/views/StatusView.h"
#include "waveform/views/ViewSet.h"
#include "waveform/views/WaveAppView.h"
#include "waveform/views/WaveWindows.h"
#include "waveform/views/WaveClipView.h"
#include "waveform/views/WaveEditView.h"
#include "waveform/views/WaveZoomView.h"

namespace {

// The Draw commands, by tool number.
const char* const toolCommands[3] = {"freehandCommand", "lineCommand", "curveCommand"};

}  // namespace

void WaveAppView::connectView(WaveEditView* view) {
    connect(view, &WaveView::rightButtonReleased, this, &WaveAppView::onRightButton);
    connect(view, &WaveView::undoStateChanged, this, [this, view](int flags) {
        if (WaveEditView::activeView() == view) updateUndoRedoText(flags);
    });
    connect(view, &WaveEditView::domainChanged, this, &WaveAppView::enableExpression);
    connect(view, &WaveEditView::statesChanged, this, &WaveAppView::updateCommands);
    connect(view, &WaveEditView::progressText, this, [this](const std::string& text) {
        if (progressBar_) progressBar_->setText(text);
    });
    // The view learns the current drawing tool now and whenever it changes.
    view->setCurrentTool(drawingTool_.get());
    connect(this, &WaveAppView::currentToolChanged, view, &WaveEditView::setCurrentTool);
    view->setRelationsEnabled(relationsEnabled());
}

bool WaveAppView::askNewWaveform() {
    const std::int64_t points = model_.settings() != nullptr ? model_.settings()->numDataPts() : 2048;
    if (!enoughMemory(40 * points + 131072)) {
        showError("Not Enough Memory For New Waveform !");
        return true;
    }
    leaveMode(0);
    std::optional<std::string> name;
    {
        Hold hold(this);
        name = numora::InputDialog::ask("Enter a Waveform name:", "", this, 40, 40, {});
    }
    if (!name) return true;
    if (WaveEditView* view = windows_->createWaveform(*name, false)) {
        // The new window is the active one even when the main window is not active yet: a
        // window manager may give it the activation only after the name dialog is gone,
        // and the main window then activates the active view (changeEvent).
        WaveEditView::setActiveView(view);
        view->setFocus(Qt::OtherFocusReason);
        view->followZoom();
    }
    return true;
}

// ---- Modes ---------------------------------------------------------------------------

void WaveAppView::leaveMode(int kept) {
    if (model_.isDrawMode() && kept != 1) selectTool();
    if (model_.isZoomMode() && kept != 2) zoomInMode();
    if (model_.isInsertMode() && kept != 3) setInsertMode(false);
}

bool WaveAppView::drawCommand(int tool) {
    QAction* items[3] = {action(toolCommands[0]), action(toolCommands[1]), action(toolCommands[2])};
    if (tool < 0 || tool > 2) return true;
    if (currentTool_ >= 0 && currentTool_ != tool && items[currentTool_]->isChecked())
        items[currentTool_]->setChecked(false);
    currentTool_ = tool;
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

void WaveAppView::setDrawingTool(std::unique_ptr<GraphicObj> tool) {
    // The views hear of the new tool before the old one goes.
    emit currentToolChanged(tool.get());
    drawingTool_ = std::move(tool);
}

void WaveAppView::selectTool() {
    if (currentTool_ >= 0) {
        QAction* item = action(toolCommands[currentTool_]);
        const bool checked = item->isChecked();
        if (checked) setStatusCaption("NORMAL");
        item->setChecked(!checked);
        model_.setDrawMode(!checked);
    }
    WaveEditView* active = WaveEditView::activeView();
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

bool WaveAppView::zoomInMode() {
    QAction* item = action("zoomInCommand");
    const bool was = item->isChecked();
    item->setChecked(!was);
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

void WaveAppView::setInsertMode(bool on) {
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
