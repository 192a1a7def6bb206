// What the main window follows of each waveform window: its right button, undo history,
// domain, command states and progress, and the drawing tool and relations it is told.
#include "waveform/views/WaveAppView.h"
#include "waveform/views/WaveDrawing.h"
#include "waveform/views/WaveEditView.h"

void WaveAppView::connectView(WaveEditView* view) {
    connect(view, &WaveView::rightButtonReleased, this, &WaveAppView::onRightButton);
    connect(view, &WaveView::undoStateChanged, this, [this, view](int flags) {
        if (WaveEditView::activeView() == view) updateUndoRedoText(flags);
    });
    connect(view, &WaveEditView::domainChanged, this, &WaveAppView::enableExpression);
    connect(view, &WaveEditView::statesChanged, this, &WaveAppView::updateCommands);
    connect(view, &WaveView::runStopped, this,
            [this](const QString& text) { showStoppedText(text.toLatin1().toStdString()); });
    connect(view, &WaveEditView::progressText, this, [this](const std::string& text) {
        if (progressBar_) progressBar_->setText(text);
    });
    // The view learns the current drawing tool now and whenever it changes.
    view->setCurrentTool(drawing_->currentTool());
    connect(drawing_, &WaveDrawing::currentToolChanged, view, &WaveEditView::setCurrentTool);
    view->setRelationsEnabled(relationsEnabled());
}
