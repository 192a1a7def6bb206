// The document's commands: File, the Waveforms menu's Create, Delete Waveform and View,
// and Library. Texts that go to the engine are built by CommandText, which quotes what it
// inserts and refuses what cannot be passed.
#include "waveform/views/WaveDocument.h"

#include <QMdiSubWindow>
#include <QWidget>
#include <algorithm>
#include <cstdint>

#include "common/desktop/InputDialog.h"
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
#include "waveform/views/StatusView.h"
#include "waveform/views/ViewSet.h"
#include "waveform/views/WaveCommandSite.h"
#include "waveform/views/WaveDrawing.h"
#include "waveform/views/WaveEditView.h"
#include "waveform/views/WaveTransforms.h"
#include "waveform/views/WaveWindows.h"
#include "waveform/views/WaveZoomView.h"

namespace {

const char* const fileDialogTitle = "Select A Waveform File:";
const char* const documentFilter = "*.wfm";
const char* const documentExtension = ".wfm";

}  // namespace

WaveDocument::WaveDocument(WaveModel& model, WaveWindows& windows, WaveDrawing& drawing, WaveTransforms& transforms,
                           WaveCommandSite& site, QWidget* window, const char* productName)
    : QObject(window),
      model_(model),
      windows_(windows),
      drawing_(drawing),
      transforms_(transforms),
      site_(site),
      window_(window),
      productName_(productName) {}

void WaveDocument::setBottomViews(WaveZoomView* zoom, StatusView* status) {
    zoomView_ = zoom;
    statusView_ = status;
}

void WaveDocument::setTitle(const std::string& path) {
    emit titleChanged(QString::fromLatin1((std::string(productName_) + (path.empty() ? "" : ":  " + path)).c_str()));
}

void WaveDocument::forgetActiveWaveform() {
    if (zoomView_) zoomView_->detach();
    if (statusView_) {
        statusView_->hideCursorReadouts();
        statusView_->hideSelectionReadouts();
    }
}

// ---- File ----------------------------------------------------------------------------

bool WaveDocument::newDocument() {
    BusyScope busy;
    model_.setAllFlags(false);
    setTitle("");
    forgetActiveWaveform();
    windows_.clearDocument();
    windows_.resetCascade();
    if (window_) window_->activateWindow();
    return true;
}

bool WaveDocument::openDocument() {
    model_.setAllFlags(false);
    std::optional<std::string> chosen;
    {
        WaveWindows::Hold hold(&windows_);
        chosen = numora::VFileDialog::openFile(window_, fileDialogTitle, documentFilter, "", documentExtension);
    }
    // The file dialog has given a name without an extension the default one.
    if (!chosen) return true;
    const std::string& path = *chosen;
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
    windows_.resetCascade();
    std::vector<Waveform*> waveforms;
    for (int i = 0; i < model_.waveformCount(); ++i) waveforms.push_back(model_.waveforms().at(i));
    const std::vector<const Waveform*> unsourced = windows_.openWindows(waveforms);
    windows_.activateTopView();
    setTitle(path);
    if (statusView_) statusView_->applyMode();
    if (Setup* setup = model_.settings()) model_.engine()->setOutputOptions(setup->OverflowControl, setup->amplitude());
    refreshNamedViews(document.viewList, unsourced);
    return true;
}

bool WaveDocument::writeDocument(const std::string& path) {
    BusyScope busy;
    if (model_.writeWfm(path, model_.equationViewList()) != WaveFileOk) {
        showMessage("Error Saving File", "Could not write " + path + ": the waveforms were not saved");
        return false;
    }
    setTitle(path);
    return true;
}

bool WaveDocument::saveDocument() {
    // A document without a file is saved as the user names it.
    if (model_.fileName().empty()) return saveDocumentAs();
    return writeDocument(model_.fileName());
}

bool WaveDocument::saveDocumentAs() {
    std::optional<std::string> chosen;
    {
        WaveWindows::Hold hold(&windows_);
        chosen = numora::VFileDialog::saveFile(window_, fileDialogTitle, documentFilter, model_.fileName(),
                                               documentExtension);
    }
    if (!chosen || chosen->empty()) return false;
    return writeDocument(*chosen);
}

bool WaveDocument::loadFile() {
    std::optional<std::string> chosen;
    {
        WaveWindows::Hold hold(&windows_);
        chosen = numora::VFileDialog::openFile(
            window_, fileDialogTitle, "Wave files (*.wav);;Numora files (*.mat);;Ascii files (*.*)", "", ".wav");
    }
    if (!chosen || chosen->empty()) return true;
    const std::string& path = *chosen;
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
    bool stopped = false;
    std::string printed;
    std::string error = site_.runUserCommand(*command, &stopped, &printed);
    // A file the reader cannot take is told by what it printed (an empty data chunk, a
    // format it does not read), which comes before the engine's own error in the box. The
    // engine prints that error too: the reason is what came before it.
    const auto trimmed = [](std::string text) {
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        return text;
    };
    printed = trimmed(printed);
    if (const std::string told = trimmed(error); !told.empty())
        if (const std::size_t at = printed.find(told); at != std::string::npos)
            printed = trimmed(printed.substr(0, at));
    if (!error.empty() && !stopped && !printed.empty()) error = printed + "\n" + error;
    site_.showEngineError(error.c_str());
    return true;
}

bool WaveDocument::commandText() {
    std::optional<std::string> text;
    {
        WaveWindows::Hold hold(&windows_);
        text = numora::InputDialog::ask("Enter command", "", window_, 40, 40, {});
    }
    if (!text || text->empty()) return true;
    site_.showEngineError(site_.runUserCommand(*text, nullptr).c_str());
    return true;
}

// ---- Waveforms -----------------------------------------------------------------------

bool WaveDocument::askNewWaveform() {
    const std::int64_t points = model_.settings() != nullptr ? model_.settings()->numDataPts() : 2048;
    if (!enoughMemory(40 * points + 131072)) {
        showError("Not Enough Memory For New Waveform !");
        return true;
    }
    drawing_.leaveMode(0);
    std::optional<std::string> name;
    {
        WaveWindows::Hold hold(&windows_);
        name = numora::InputDialog::ask("Enter a Waveform name:", "", window_, 40, 40, {});
    }
    if (!name) return true;
    if (WaveEditView* view = windows_.createWaveform(*name, false)) {
        // The new window is the active one even when the main window is not active yet: a
        // window manager may give it the activation only after the name dialog is gone,
        // and the main window then activates the active view (changeEvent).
        view->takeActive();
        view->setFocus(Qt::OtherFocusReason);
    }
    return true;
}

bool WaveDocument::deleteWaveform() {
    WaveEditView* active = WaveEditView::activeView();
    if (active == nullptr || active->viewSet() == nullptr) {
        showError(WaveEditView::selectWaveformText);
        return true;
    }
    if (WaveEditView* next = windows_.neighbourView(active)) {
        windows_.activateView(next);
    } else {
        forgetActiveWaveform();
        WaveEditView::setActiveView(nullptr);
        windows_.resetCascade();
    }
    ViewSet* set = active->viewSet();
    std::vector<Waveform*> waveforms;
    for (int slot = 0; slot < ViewSet::slotCount; ++slot)
        if (WaveEditView* v = set->view(slot)) waveforms.push_back(v->waveform());
    windows_.removeViewSet(set);
    for (Waveform* w : waveforms)
        if (const std::int32_t code = model_.deleteWaveform(w)) showErrorCode(code);
    return true;
}

std::vector<std::string> WaveDocument::engineRowVectors() {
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
    for (const auto& set : windows_.viewSets())
        for (int slot = ViewSet::realPart; slot < ViewSet::slotCount; ++slot)
            if (WaveEditView* v = set->view(slot); v != nullptr && v->holdsWaveform()) {
                const std::string& name = v->waveform()->name();
                if (std::find(rows.begin(), rows.end(), name) == rows.end()) rows.push_back(name);
            }
    return rows;
}

bool WaveDocument::viewVariable() {
    const std::vector<std::string> names = engineRowVectors();
    if (names.empty()) {
        showMessage("Select a waveform", "The engine holds no waveform: no real row of two or more values");
        return true;
    }
    std::optional<int> choice;
    {
        WaveWindows::Hold hold(&windows_);
        choice = numora::VListDialog::choose(window_, "Select a waveform", names);
    }
    if (!choice || *choice < 0 || std::size_t(*choice) >= names.size()) {
        windows_.activateCurrent();
        return true;
    }
    const std::string& name = names[std::size_t(*choice)];
    WaveEditView* view = windows_.findViewByName(name);
    if (view != nullptr) {
        // A transform window never shown yet waits left of the area: it takes the place of
        // its time window.
        QMdiSubWindow* frame = view->frame();
        ViewSet* set = view->viewSet();
        WaveEditView* time = set != nullptr ? set->view(ViewSet::time) : nullptr;
        if (frame != nullptr && frame->geometry().right() < 0 && time != nullptr && time != view && time->frame())
            frame->setGeometry(time->frame()->geometry());
        windows_.activateView(view);
    } else
        view = windows_.createWaveform(name, true);
    if (view == nullptr) {
        windows_.activateCurrent();
        return true;
    }
    view->takeActive();
    view->setFocus(Qt::OtherFocusReason);
    return true;
}

// ---- Library -------------------------------------------------------------------------

std::optional<int> WaveDocument::chooseLibraryEntry() {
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
    WaveWindows::Hold hold(&windows_);
    return numora::VListDialog::choose(window_, "Select a Waveform", names);
}

bool WaveDocument::librarySelect() {
    drawing_.leaveMode(3);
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
        drawing_.setInsertMode(true);
    return true;
}

bool WaveDocument::libraryAdd() {
    std::optional<std::string> name;
    {
        WaveWindows::Hold hold(&windows_);
        name = numora::InputDialog::ask("Enter a Waveform Name:", "", window_, 40, 40, {});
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
        WaveWindows::Hold hold(&windows_);
        if (!numora::VMessageBox::askYesNo(window_, productName_, "Name already exists in library, over-write?"))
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

bool WaveDocument::libraryDelete() {
    const std::optional<int> choice = chooseLibraryEntry();
    if (!choice) return true;
    std::int32_t code;
    {
        BusyScope busy;
        code = model_.libraryDelete(*choice);
    }
    if (code != WaveOk) showErrorCode(code);
    // Placing a waveform that left the library ends.
    if (model_.isInsertMode() && model_.libraryWaveform() == nullptr) drawing_.setInsertMode(false);
    return true;
}

// ---- The document's equations evaluated again ------------------------------------------

void WaveDocument::onEngineVariableChanged(const std::string& name) {
    if (refreshSuppressed_) return;
    if (WaveEditView* v = windows_.findViewByName(name)) {
        v->fetchFromEngine();
        v->redraw();
        // The zoom window shares the list the view held before.
        if (zoomView_ != nullptr && zoomView_->followed() == v) v->followZoom();
    }
}

void WaveDocument::refreshNamedViews(const std::string& names, const std::vector<const Waveform*>& unsourced) {
    refreshSuppressed_ = true;
    std::vector<WaveEditView*> named;
    std::size_t start = 0;
    while (start <= names.size()) {
        std::size_t end = names.find(',', start);
        if (end == std::string::npos) end = names.size();
        std::string name = names.substr(start, end - start);
        trimText(name);
        WaveEditView* v = name.empty() ? nullptr : windows_.findViewByName(name);
        if (v != nullptr && v->holdsWaveform() && std::find(named.begin(), named.end(), v) == named.end() &&
            std::find(unsourced.begin(), unsourced.end(), v->waveform()) == unsourced.end())
            named.push_back(v);
        start = end + 1;
    }
    // Equations the file brought that read more than waveforms, variables and plain numeric
    // functions wait for one yes; those refused keep the samples the document holds. A
    // transform window runs only the editor's own text for its pair, asked about if ever
    // it reads more.
    std::vector<WaveView*> times;
    for (WaveEditView* v : named)
        if (v->holdsWaveform() && v->waveform()->kind == Waveform::TimeSignal) times.push_back(v);
    const std::vector<WaveView*> refused = WaveView::screenEquations(times);
    named.erase(std::remove_if(named.begin(), named.end(),
                               [&refused](WaveEditView* v) {
                                   return std::find(refused.begin(), refused.end(), v) != refused.end();
                               }),
                named.end());
    // What could not be evaluated keeps the samples the document holds; one message says so.
    std::vector<std::string> failures;
    const auto failed = [this, &failures](WaveEditView* v, std::string why) {
        // A waveform the document dropped meanwhile is no longer the user's concern, and a
        // run the user stopped (the run that just failed) was told on the status line.
        if (!v->holdsWaveform() || (model_.engine() != nullptr && model_.engine()->lastRunAborted())) return;
        why.erase(std::remove(why.begin(), why.end(), '\r'), why.end());
        std::replace(why.begin(), why.end(), '\n', ' ');
        while (!why.empty() && why.back() == ' ') why.pop_back();
        failures.push_back(v->waveform()->name() + " = " + v->waveform()->expression() + "  (" + why + ")");
    };
    // Time waveforms first: the transforms read them. Their own families are refreshed
    // below, not dropped as stale.
    std::vector<WaveEditView*> evaluated;
    for (WaveEditView* v : named)
        if (v->holdsWaveform() && v->waveform()->kind == Waveform::TimeSignal) {
            std::string why;
            if (v->evaluate(true, &why))
                evaluated.push_back(v);
            else
                failed(v, why);
        }
    transforms_.refreshFamilies(named, evaluated,
                                [&failed](WaveEditView* v, const std::string& why) { failed(v, why); });
    refreshSuppressed_ = false;
    // A close stopped the run: the window goes, and no box holds it up.
    if (failures.empty() || windows_.closeWaiting()) return;
    std::string text = failures.size() == 1 ? "This expression could not be evaluated; its window keeps"
                                            : "These expressions could not be evaluated; their windows keep";
    text += " the samples saved with the document:";
    for (const std::string& f : failures) text += "\n" + f;
    showError(text);
}
