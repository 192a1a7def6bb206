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
#include "waveform/views/WaveDrawing.h"
#include "waveform/views/WaveWindows.h"
#include "waveform/views/WaveClipView.h"
#include "waveform/views/WaveEditView.h"
#include "waveform/views/WaveZoomView.h"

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
    view->setCurrentTool(drawing_->currentTool());
    connect(drawing_, &WaveDrawing::currentToolChanged, view, &WaveEditView::setCurrentTool);
    view->setRelationsEnabled(relationsEnabled());
}

bool WaveAppView::askNewWaveform() {
    const std::int64_t points = model_.settings() != nullptr ? model_.settings()->numDataPts() : 2048;
    if (!enoughMemory(40 * points + 131072)) {
        showError("Not Enough Memory For New Waveform !");
        return true;
    }
    drawing_->leaveMode(0);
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
