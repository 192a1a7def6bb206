// The main window's Options, Window and Help commands, and the commands the user gave as
// the command objects run them (WaveCommandSite). Every command first ends the current
// editing mode (the mode commands themselves excepted) and the states of all commands are
// brought up to date after it (WaveActions' rows and the window's connections).
#include <QAction>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QToolBar>
#include <algorithm>
#include <cstdio>

#include "platform/views/VMessageBox.h"
#include "waveform/BusyScope.h"
#include "waveform/QalixSession.h"
#include "waveform/Setup.h"
#include "waveform/WaveErrors.h"
#include "waveform/WaveModel.h"
#include "waveform/WaveUtilities.h"
#include "waveform/views/DspStartupDialog.h"
#include "waveform/views/InputSetupDialog.h"
#include "waveform/views/OutputSetupDialog.h"
#include "waveform/views/StatusView.h"
#include "waveform/views/WaveAppView.h"
#include "waveform/views/WaveTransforms.h"
#include "waveform/views/WaveEditView.h"
#include "waveform/views/WaveEngineHost.h"
#include "waveform/views/WaveZoomView.h"

// Clears the stop flag first, so that only a stop asked for during this run is reported through
// `stopped`. When `printed` is given, the host keeps what the engine prints between the two
// keepPrinted calls, and the second call hands that text back. The result is the engine's error
// text, or an empty string when there is none.
std::string WaveAppView::runUserCommand(const std::string& text, bool* stopped, std::string* printed) {
    stopRequested_ = false;
    if (printed != nullptr) host_->keepPrinted(true);
    const char* error = model_.engine()->evaluate(text, nullptr, false, true);
    if (printed != nullptr) *printed = host_->keepPrinted(false);
    // stop() or allowClose() can set the flag during evaluate, because the engine's yield runs the
    // event loop while the command is on the stack.
    if (stopped != nullptr) *stopped = stopRequested_;
    return error != nullptr ? error : "";
}

// Null or empty text shows nothing. After a stop the text goes to the status line instead of a
// box. Otherwise carriage returns and trailing newlines are removed first, so "Bad name\r\n" is
// shown as "Bad name".
void WaveAppView::showEngineError(const char* text) {
    if (text == nullptr || *text == '\0') return;
    if (stopRequested_) {
        showStoppedText(text);
        return;
    }
    std::string shown = text;
    shown.erase(std::remove(shown.begin(), shown.end(), '\r'), shown.end());
    while (!shown.empty() && shown.back() == '\n') shown.pop_back();
    showError(shown);
}

void WaveAppView::showStoppedText(std::string text) {
    // The user stopped the run: the status line says so, no box.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    while (!text.empty() && text.back() == '\n') text.pop_back();
    // The status line holds one line, so inner newlines become spaces: "a\nb\n" is shown as "a b".
    std::replace(text.begin(), text.end(), '\n', ' ');
    // Kept so that showStatusLine can return to it when a later run clears the line, until the
    // user's next command clears it.
    stoppedText_ = QString::fromLatin1(text.c_str());
    setStatusText(stoppedText_);
}

// ---- Options -------------------------------------------------------------------------

bool WaveAppView::setupWaveforms() {
    Setup* setup = model_.settings();
    // Without settings there is nothing to set up; like every command here it still reports
    // success.
    if (setup == nullptr) return true;
    // Read before the dialog and compared after it, so waveforms are rescaled only when the
    // amplitude really changed.
    const double amplitude = setup->amplitude();
    {
        // Waveform windows must not be deleted while the dialog's nested loop runs, since this
        // code is still on the stack.
        Hold hold(this);
        DspStartupDialog::run(
            this, *setup, [this](int) { transforms_->applyAmplitude(0); },
            [this](int mode) { return transforms_->resizeWaveformViews(&mode); });
    }
    // Passes the values the dialog left to the engine once the dialog has closed.
    model_.engine()->setOutputOptions(setup->OverflowControl, setup->amplitude());
    // The dialog sets the frequency after it tells of the amplitude.
    transforms_->applySampleTime();
    if (setup->amplitude() != amplitude) {
        for (int i = 0; i < model_.waveformCount(); ++i)
            model_.waveforms().at(i)->setAmplitudeScale(setup->amplitude());
        update();
    }
    if (WaveEditView* v = WaveEditView::activeView()) v->redraw();
    if (statusView_) statusView_->applyMode();
    return true;
}

bool WaveAppView::setupUpload() {
    if (Setup* setup = model_.settings()) {
        Hold hold(this);
        InputSetupDialog::run(this, *setup);
    }
    return true;
}

bool WaveAppView::setupDownload() {
    if (Setup* setup = model_.settings()) {
        Hold hold(this);
        OutputSetupDialog::run(this, *setup);
    }
    return true;
}

bool WaveAppView::loadSetup() {
    Setup* setup = model_.settings();
    if (setup == nullptr) return true;
    {
        Hold hold(this);
        // On No the settings stay as they were; the Hold ends before the busy cursor appears.
        if (!numora::VMessageBox::askYesNo(this, productName, "Are you sure you want to change the current desktop?"))
            return true;
    }
    BusyScope busy;
    // Remembered so that only what the loaded file changed is redone: a new point count resizes
    // the waveform windows, and a new frequency or amplitude applies the amplitude again.
    const std::int32_t points = setup->numDataPts();
    const double frequency = setup->frequency(), amplitude = setup->amplitude();
    if (!setup->load(places_.settingsFile)) {
        showMessage("Error Loading File", "Could not open desktop file, try again");
        return true;
    }
    if (setup->numDataPts() != points) transforms_->resizeWaveformViews(nullptr);
    if (setup->frequency() != frequency || setup->amplitude() != amplitude) transforms_->applyAmplitude(0);
    return true;
}

bool WaveAppView::saveSetup() {
    Setup* setup = model_.settings();
    if (setup == nullptr) return true;
    {
        Hold hold(this);
        if (!numora::VMessageBox::askYesNo(this, productName, "Are you sure you want to change the desktop file?"))
            return true;
    }
    BusyScope busy;
    if (!setup->save(places_.settingsFile)) showMessage("Error Saving File", "Could not open desktop file, try again");
    return true;
}

// ---- Window and Help -----------------------------------------------------------------

bool WaveAppView::toggleStatusWindow() { return toggleShown(bottomFrame(statusView_), "statusWindowCommand"); }

bool WaveAppView::toggleClipboardWindow() { return toggleShown(bottomFrame(clipView_), "clipboardWindowCommand"); }

bool WaveAppView::toggleZoomWindow() { return toggleShown(bottomFrame(zoomView_), "zoomWindowCommand"); }

bool WaveAppView::toggleDebugWindow() { return toggleShown(bottomFrame(debugView_), "debugWindowCommand"); }

bool WaveAppView::toggleStatusLine() { return toggleShown(statusBar(), "statusLineCommand"); }

bool WaveAppView::toggleToolBar() { return toggleShown(actions_->toolBar(), "toolBarCommand"); }

bool WaveAppView::toggleShown(QWidget* target, const char* mark) {
    // A target that is null (no frame or bar) leaves everything as it is.
    if (target == nullptr) return true;
    // Shown when its mark is off, hidden when it is on.
    const bool show = !action(mark)->isChecked();
    target->setVisible(show);
    if (show) target->raise();
    action(mark)->setChecked(show);
    return true;
}

bool WaveAppView::memory() {
    const MemoryFigures m = memoryFigures();
    char text[160];
    // snprintf keeps the text within the 160-byte buffer, cutting it short if needed; "\r\n"
    // splits the box into two lines.
    std::snprintf(text, sizeof text, "Free Memory : %lli bytes\r\nFree Resources : %i%%", m.freeBytes, m.freePercent);
    showMessage(productName, text);
    return true;
}

bool WaveAppView::stop() {
    // Acts only while an engine command runs. The flag is set before the abort so that the error
    // the aborted run returns goes to the status line, not to a box.
    if (model_.engine() != nullptr && model_.engine()->busy()) {
        stopRequested_ = true;
        model_.engine()->abort();
    }
    return true;
}
