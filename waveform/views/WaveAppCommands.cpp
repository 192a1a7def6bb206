// The main window's File, Waveforms, Library, Options, Window and Help commands. Every
// command first ends the current editing mode (the mode commands themselves excepted) and
// the states of all commands are brought up to date after it (WaveActions' rows and the
// window's connections). Texts that go to the engine are built by
// CommandText, which quotes what it inserts and refuses what cannot be passed.
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QToolBar>
#include <algorithm>
#include <cstdio>
#include <optional>

#include "common/desktop/InputDialog.h"
#include "platform/system/PathText.h"
#include "platform/views/VFileDialog.h"
#include "platform/views/VListDialog.h"
#include "platform/views/VMessageBox.h"
#include "waveform/BusyScope.h"
#include "waveform/CommandText.h"
#include "waveform/QalixSession.h"
#include "waveform/Setup.h"
#include "waveform/WaveErrors.h"
#include "waveform/WaveModel.h"
#include "waveform/WaveUtilities.h"
#include "waveform/views/DspStartupDialog.h"
#include "waveform/views/InputSetupDialog.h"
#include "waveform/views/OutputSetupDialog.h"
#include "waveform/views/StatusView.h"
#include "waveform/views/ViewSet.h"
#include "waveform/views/WaveAppView.h"
#include "waveform/views/WaveTransforms.h"
#include "waveform/views/WaveDrawing.h"
#include "waveform/views/WaveWindows.h"
#include "waveform/views/WaveEditView.h"
#include "waveform/views/WaveZoomView.h"

namespace {

const char* const fileDialogTitle = "Select A Waveform File:";
const char* const documentFilter = "*.wfm";
const char* const documentExtension = ".wfm";

}  // namespace

void WaveAppView::setTitle(const std::string& path) {
    setWindowTitle(QString::fromLatin1((std::string(productName) + (path.empty() ? "" : ":  " + path)).c_str()));
}

std::string WaveAppView::documentPath(const std::string& chosen) {
    return chosen.empty() ? chosen : numora::withDefaultExtension(chosen, documentExtension);
}

std::string WaveAppView::runUserCommand(const std::string& text, bool* stopped) {
    stopRequested_ = false;
    const char* error = model_.engine()->evaluate(text, nullptr, false, true);
    if (stopped != nullptr) *stopped = stopRequested_;
    return error != nullptr ? error : "";
}

void WaveAppView::showEngineError(const char* text) {
    if (text == nullptr || *text == '\0') return;
    std::string shown = text;
    shown.erase(std::remove(shown.begin(), shown.end(), '\r'), shown.end());
    while (!shown.empty() && shown.back() == '\n') shown.pop_back();
    if (stopRequested_) {
        // The user stopped it: the status line says so, no box.
        std::replace(shown.begin(), shown.end(), '\n', ' ');
        statusBar()->showMessage(QString::fromLatin1(shown.c_str()));
        return;
    }
    showError(shown);
}

// ---- File ----------------------------------------------------------------------------

bool WaveAppView::newDocument() {
    BusyScope busy;
    model_.setAllFlags(false);
    setTitle("");
    if (zoomView_) zoomView_->detach();
    if (statusView_) {
        statusView_->hideCursorReadouts();
        statusView_->hideSelectionReadouts();
    }
    windows_->clearDocument();
    windows_->resetCascade();
    activateWindow();
    return true;
}

bool WaveAppView::openDocument() {
    model_.setAllFlags(false);
    std::optional<std::string> chosen;
    {
        Hold hold(this);
        chosen = numora::VFileDialog::openFile(this, fileDialogTitle, documentFilter, "", documentExtension);
    }
    if (!chosen) return true;
    const std::string path = documentPath(*chosen);
    BusyScope busy;
    // The new document is read whole first: a file that cannot be read leaves the open
    // work as it was.
    WaveModel::WfmDocument document;
    switch (model_.decodeWfmFile(path, document)) {
    case WaveFileOk:
        break;
    case WaveFileNoName:
        showError("Invalid File Name, try again");
        return true;
    case WaveFileNoMemory:
        showError("Not Enough Memory To Load File !");
        return true;
    default:
        showMessage("Error Loading File", "Invalid File Specification, try again");
        return true;
    }
    newDocument();
    model_.adoptWfm(document, path);
    windows_->resetCascade();
    std::vector<Waveform*> waveforms;
    for (int i = 0; i < model_.waveformCount(); ++i) waveforms.push_back(model_.waveforms().at(i));
    const std::vector<const Waveform*> unsourced = windows_->openWindows(waveforms);
    windows_->activateTopView();
    setTitle(path);
    if (statusView_) statusView_->applyMode();
    if (Setup* setup = model_.settings()) model_.engine()->setOutputOptions(setup->OverflowControl, setup->amplitude());
    refreshNamedViews(document.viewList, unsourced);
    return true;
}

bool WaveAppView::writeDocument(const std::string& path) {
    BusyScope busy;
    if (model_.writeWfm(path, model_.equationViewList()) != WaveFileOk) {
        showMessage("Error Saving File", "Could not write " + path + ": the waveforms were not saved");
        return false;
    }
    setTitle(path);
    return true;
}

bool WaveAppView::saveDocument() {
    // A document without a file is saved as the user names it.
    if (model_.fileName().empty()) return saveDocumentAs();
    return writeDocument(model_.fileName());
}

bool WaveAppView::saveDocumentAs() {
    std::optional<std::string> chosen;
    {
        Hold hold(this);
        chosen =
            numora::VFileDialog::saveFile(this, fileDialogTitle, documentFilter, model_.fileName(), documentExtension);
    }
    if (!chosen || chosen->empty()) return false;
    return writeDocument(documentPath(*chosen));
}

bool WaveAppView::loadFile() {
    std::optional<std::string> chosen;
    {
        Hold hold(this);
        chosen = numora::VFileDialog::openFile(
            this, fileDialogTitle, "Wave files (*.wav);;Numora files (*.mat);;Ascii files (*.*)", "", ".wav");
    }
    if (!chosen || chosen->empty()) return true;
    const std::string path = numora::withDefaultExtension(*chosen, ".wav");
    std::string problem;
    const std::optional<std::string> command = CommandText::loadCommand(path, problem);
    if (!command) {
        showError(problem);
        return true;
    }
    if (!QalixSession::commandFits(*command, nullptr, false)) {
        showError("The file name is too long for the engine's command line");
        return true;
    }
    BusyScope busy;
    // The variables are not opened as windows; Waveforms > View... offers them.
    showEngineError(runUserCommand(*command, nullptr).c_str());
    return true;
}

bool WaveAppView::commandText() {
    std::optional<std::string> text;
    {
        Hold hold(this);
        text = numora::InputDialog::ask("Enter command", "", this, 40, 40, {});
    }
    if (!text || text->empty()) return true;
    showEngineError(runUserCommand(*text, nullptr).c_str());
    return true;
}

// ---- Waveforms -----------------------------------------------------------------------

bool WaveAppView::deleteWaveform() {
    WaveEditView* active = WaveEditView::activeView();
    if (active == nullptr || active->viewSet() == nullptr) {
        showError(WaveEditView::selectWaveformText);
        return true;
    }
    if (WaveEditView* next = windows_->neighbourView(active)) {
        windows_->activateView(next);
    } else {
        if (zoomView_) zoomView_->detach();
        if (statusView_) {
            statusView_->hideCursorReadouts();
            statusView_->hideSelectionReadouts();
        }
        WaveEditView::setActiveView(nullptr);
        windows_->resetCascade();
    }
    ViewSet* set = active->viewSet();
    std::vector<Waveform*> waveforms;
    for (int slot = 0; slot < ViewSet::slotCount; ++slot)
        if (WaveEditView* v = set->view(slot)) waveforms.push_back(v->waveform());
    windows_->removeViewSet(set);
    for (Waveform* w : waveforms)
        if (const std::int32_t code = model_.deleteWaveform(w)) showErrorCode(code);
    return true;
}

std::vector<std::string> WaveAppView::engineRowVectors() {
    std::vector<std::string> rows;
    QalixSession* engine = model_.engine();
    if (engine == nullptr) return rows;
    for (const std::string& name : engine->variableNames()) {
        if (!isIdentifierName(name) || !model_.checkName(name)) continue;
        QalixValueRecord record{};
        if (engine->getValue(QalixInfoTypeAndSize, name, record) == 0 && record.type == QalixTypeReal &&
            record.rows == 1 && record.cols > 1)
            rows.push_back(name);
    }
    // A transform window, closed or behind its time window, is offered too: its name is
    // no waveform name the user could give, and the engine may not hold it.
    for (const auto& set : windows_->viewSets())
        for (int slot = ViewSet::realPart; slot < ViewSet::slotCount; ++slot)
            if (WaveEditView* v = set->view(slot); v != nullptr && v->holdsWaveform()) {
                const std::string& name = v->waveform()->name();
                if (std::find(rows.begin(), rows.end(), name) == rows.end()) rows.push_back(name);
            }
    return rows;
}

bool WaveAppView::viewVariable() {
    const std::vector<std::string> names = engineRowVectors();
    if (names.empty()) {
        showMessage("Select a waveform", "The engine holds no waveform: no real row of two or more values");
        return true;
    }
    std::optional<int> choice;
    {
        Hold hold(this);
        choice = numora::VListDialog::choose(this, "Select a waveform", names);
    }
    if (!choice || *choice < 0 || std::size_t(*choice) >= names.size()) {
        windows_->activateCurrent();
        return true;
    }
    const std::string& name = names[std::size_t(*choice)];
    WaveEditView* view = windows_->findViewByName(name);
    if (view != nullptr) {
        // A transform window never shown yet waits left of the area: it takes the place of
        // its time window.
        QMdiSubWindow* frame = view->frame();
        ViewSet* set = view->viewSet();
        WaveEditView* time = set != nullptr ? set->view(ViewSet::time) : nullptr;
        if (frame != nullptr && frame->geometry().right() < 0 && time != nullptr && time != view && time->frame())
            frame->setGeometry(time->frame()->geometry());
        windows_->activateView(view);
    } else
        view = windows_->createWaveform(name, true);
    if (view == nullptr) {
        windows_->activateCurrent();
        return true;
    }
    WaveEditView::setActiveView(view);
    view->setFocus(Qt::OtherFocusReason);
    return true;
}

// ---- Library -------------------------------------------------------------------------

std::optional<int> WaveAppView::chooseLibraryEntry() {
    int count = 0;
    std::vector<std::string> names;
    {
        BusyScope busy;
        names = model_.libraryNames(count);
    }
    if (count == 0) {
        showMessage("Error searching library", "Waveform library is empty");
        return std::nullopt;
    }
    Hold hold(this);
    return numora::VListDialog::choose(this, "Select a Waveform", names);
}

bool WaveAppView::librarySelect() {
    drawing_->leaveMode(3);
    const std::optional<int> choice = chooseLibraryEntry();
    if (!choice) return true;
    std::int32_t code;
    {
        BusyScope busy;
        code = model_.libraryPick(*choice);
    }
    if (code != WaveOk)
        showErrorCode(code);
    else
        drawing_->setInsertMode(true);
    return true;
}

bool WaveAppView::libraryAdd() {
    std::optional<std::string> name;
    {
        Hold hold(this);
        name = numora::InputDialog::ask("Enter a Waveform Name:", "", this, 40, 40, {});
    }
    if (!name) return true;
    trimText(*name);
    if (name->empty()) {
        showError(QalixSession::invalidNameText);
        return true;
    }
    int count = 0;
    model_.libraryNames(count);
    if (model_.libraryFind(name->substr(0, Waveform::maxNameLength)) != nullptr) {
        Hold hold(this);
        if (!numora::VMessageBox::askYesNo(this, productName, "Name already exists in library, over-write?"))
            return true;
    }
    Waveform* clip = model_.clipWaveform();
    if (clip == nullptr || clip->sampleCount() < 2) {
        showMessage("Error Adding Waveform to Library", "There's nothing in the clipboard to add!");
        return true;
    }
    std::int32_t code;
    {
        BusyScope busy;
        code = model_.libraryAdd(clip, *name);
    }
    if (code != WaveOk) showErrorCode(code);
    return true;
}

bool WaveAppView::libraryDelete() {
    const std::optional<int> choice = chooseLibraryEntry();
    if (!choice) return true;
    std::int32_t code;
    {
        BusyScope busy;
        code = model_.libraryDelete(*choice);
    }
    if (code != WaveOk) showErrorCode(code);
    // Placing a waveform that left the library ends.
    if (model_.isInsertMode() && model_.libraryWaveform() == nullptr) drawing_->setInsertMode(false);
    return true;
}

// ---- Options -------------------------------------------------------------------------

bool WaveAppView::setupWaveforms() {
    Setup* setup = model_.settings();
    if (setup == nullptr) return true;
    const double amplitude = setup->amplitude();
    {
        Hold hold(this);
        DspStartupDialog::run(
            this, *setup, [this](int) { transforms_->applyAmplitude(0); },
            [this](int mode) { return transforms_->resizeWaveformViews(&mode); });
    }
    model_.engine()->setOutputOptions(setup->OverflowControl, setup->amplitude());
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
        if (!numora::VMessageBox::askYesNo(this, productName, "Are you sure you want to change the current desktop?"))
            return true;
    }
    BusyScope busy;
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
    std::snprintf(text, sizeof text, "Free Memory : %lli bytes\r\nFree Resources : %i%%", m.freeBytes, m.freePercent);
    showMessage(productName, text);
    return true;
}

bool WaveAppView::stop() {
    if (model_.engine() != nullptr && model_.engine()->busy()) {
        stopRequested_ = true;
        model_.engine()->abort();
    }
    return true;
}
