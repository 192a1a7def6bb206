#include "WaveRig.h"
#include "waveform/views/WaveWindows.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMdiSubWindow>
#include <QTest>

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <fstream>

#include "common/desktop/AboutBox.h"
#include "common/desktop/InputDialog.h"
#include "platform/views/VBeep.h"
#include "platform/views/VClipboard.h"
#include "platform/views/VDeferredStartup.h"
#include "platform/views/VFileDialog.h"
#include "platform/views/VListDialog.h"
#include "platform/views/VMessageBox.h"
#include "platform/views/VNotifier.h"
#include "support/qt/QtTestApplication.h"
#include "waveform/QalixSession.h"
#include "waveform/WaveUtilities.h"
#include "waveform/views/DspStartupDialog.h"
#include "waveform/views/ExprInput.h"
#include "waveform/views/TransferSetupDialog.h"
#include "common/desktop/OutputWindow.h"
#include "waveform/views/WaveEditView.h"

namespace wavetest {

namespace {

// mkdtemp rewrites the six X's in place in pattern's buffer, so on success pattern names the
// created folder; on failure an empty path comes back.
fs::path makeTemp(const char* stem) {
    std::string pattern = (fs::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
    return mkdtemp(pattern.data()) != nullptr ? fs::path(pattern) : fs::path();
}

// The settings home of every test: never the real one.
class ConfigHome : public ::testing::Environment {
public:
    // Runs once before any test, so every editor instance reads and writes its settings under this
    // folder; the 1 replaces any value already set.
    void SetUp() override {
        dir = makeTemp("numora-wave-views-cfg");
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

// Registering at static initialisation hands ownership to gtest, which runs SetUp before the first
// test; the pointer itself is never read.
[[maybe_unused]] ::testing::Environment* const configHome = ::testing::AddGlobalTestEnvironment(new ConfigHome);

// Stand-ins for the scripts the editor expects on the search path. startup needs the
// switch RowColMulOK (a row times a row); slow runs a loop long enough
// for events to arrive while it runs.
const char* const standIns[][2] = {
    {"startup.m", "startup_check = [1 2 3] * [4 5 6];\n"},
    {"wfft.m", "function y = wfft(x)\nf = _fft(x(:)');\ny = [real(f) imag(f)];\n"},
    {"wifft.m", "function x = wifft(s)\nn = length(s) / 2;\nx = real(_ifft(s(1:n) + i * s(n+1:2*n))) / n;\n"},
    {"wnorm.m", "function y = wnorm(x)\ny = real(x);\ny = y(:)';\n"},
    {"ptr.m",
     "function y = ptr(s)\nn = length(s) / 2;\np = s(n+1:2*n) * pi / 180;\n"
     "y = [s(1:n) .* cos(p) s(1:n) .* sin(p)];\n"},
    {"rtp.m",
     "function y = rtp(s)\nn = length(s) / 2;\nr = s(1:n);\nm = s(n+1:2*n);\n"
     "y = [sqrt(r .* r + m .* m) atan2(m, r) * 180 / pi];\n"},
    {"norm2.m", "function y = norm2(x)\ny = real(x);\ny = y(:)';\n"},
    {"slow.m", "function y = slow(n)\ny = zeros(1, 2048);\nfor k = 1:n\n  y(1) = k;\nend\n"},
};

// The wait cursor's stand-in: the tests show none.
void noWaitCursor(bool) {}

}  // namespace

// memcmp compares raw bytes, so 0.0 and -0.0 differ and equal NaN bit patterns match; empty
// vectors skip memcmp because their data pointers may be null.
bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

// A missing or unreadable file leaves the stream failed, the iterators meet at once and the result
// is empty.
std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Hooks go in before start, so the dialogs that start-up shows are already answered; each lambda
// captures this, which is why TearDown clears them all.
void WaveRig::SetUp() {
    dir = makeTemp("numora-wave-views");
    for (const auto& file : standIns) writeFile(dir / file[0], file[1]);
    // The WAVE reader is the editor's own.
    fs::copy_file(fs::path(QalixSession::defaultProgramFiles()) / "wave_ul.m", dir / "wave_ul.m");
    // Replies are read when a box appears, not when the hook is set, so a test can change yesReply
    // or choiceReply just before triggering a command.
    numora::VMessageBox::setHook(
        [this](const std::string& caption, const std::string& text) { boxes.push_back(caption + "|" + text); });
    numora::VMessageBox::setQuestionHook([this](const std::string& caption, const std::string& text) {
        boxes.push_back(caption + "|" + text);
        return yesReply;
    });
    numora::VMessageBox::setChoiceHook([this](const std::string& caption, const std::string& text) {
        boxes.push_back(caption + "|" + text);
        return choiceReply;
    });
    numora::AboutBox::setModalHook([this](const std::string& title, const std::string&, int ms) {
        events.push_back("about " + title);
        aboutTimes.push_back(ms);
    });
    // Whether startup_check exists at this point shows if startup.m has run before the dialog;
    // with no dspDriver the dialog is accepted as offered.
    DspStartupDialog::setHook([this](DspStartupDialog& d) {
        events.push_back(std::string("setup ") + d.windowTitle().toStdString() +
                         (engineHas("startup_check") ? " after startup" : " before startup"));
        if (dspDriver)
            dspDriver(d);
        else
            d.okButton()->click();
    });
    // The prompt, the check box caption and the offered text are recorded before any answer; an
    // unset expressionReply cancels.
    ExprInput::setHook([this](ExprInput& d) {
        expressionPrompts.push_back(d.promptLabel()->text().toStdString() + "|" + d.checkBox()->text().toStdString() +
                                    "|" + d.editLine()->text().toStdString());
        if (!expressionReply) {
            d.cancelButton()->click();
            return;
        }
        // The offered text is selected: the first key replaces it.
        QTest::keyClick(d.editLine(), Qt::Key_Backspace);
        // fromLatin1 means only Latin-1 replies type correctly.
        QTest::keyClicks(d.editLine(), QString::fromLatin1(expressionReply->c_str()));
        // click toggles the box, so it is clicked only when its state differs from the wanted one.
        if (expressionCheck && *expressionCheck != d.checkBox()->isChecked()) d.checkBox()->click();
        d.okButton()->click();
    });
    // Both spellings of the name prompt get nameReply; every other prompt except the command
    // prompt gets expressionReply.
    numora::InputDialog::setHook([this](const std::string& prompt, const std::string&) {
        expressionPrompts.push_back(prompt);
        if (prompt == "Enter command") return commandReply;
        return prompt == "Enter a Waveform name:" || prompt == "Enter a Waveform Name:" ? nameReply : expressionReply;
    });
    numora::VFileDialog::setHook([this](numora::VFileDialog::Mode mode, const std::string& title,
                                        const std::string& pattern, const std::string&) {
        fileDialogs.push_back(std::string(mode == numora::VFileDialog::Open ? "open|" : "save|") + title + "|" +
                              pattern);
        return fileReply;
    });
    // listEntries keeps only the latest list; viewVariable depends on it. An unset listReply makes
    // the dialog return nothing.
    numora::VListDialog::setHook([this](const std::string& title, const std::vector<std::string>& entries) {
        listTitles.push_back(title);
        listEntries = entries;
        return listReply;
    });
    // Without setupDriver the transfer dialog is rejected.
    TransferSetupDialog::setHook([this](TransferSetupDialog& d) {
        if (setupDriver)
            setupDriver(d);
        else
            d.reject();
    });
    // The instrument library the engine's devices load: the loopback built for the tests.
    setenv("NUMORA_VISA_LIBRARY", NUMORA_VISA_LOOPBACK, 1);
    numora::VBeep::setHook([this] { ++beeps; });
    // The writer replaces the whole map in one step, or stores nothing and reports failure while
    // clipboardFails is set; the reader gives nullopt for a format never written.
    numora::VClipboard::setStore({[this](const numora::VClipboard::Formats& f) {
                                      if (clipboardFails) return false;
                                      clipboard = f;
                                      return true;
                                  },
                                  [this](const std::string& format) -> std::optional<std::string> {
                                      auto it = clipboard.find(format);
                                      if (it == clipboard.end()) return std::nullopt;
                                      return it->second;
                                  }});
    // Tests that must prepare files before start-up clear autoStart and call start themselves.
    if (autoStart) start();
}

// Every place the window reads from or writes to points into dir, so no real user files are
// touched.
void WaveRig::start() {
    model = std::make_unique<WaveModel>();
    WaveAppView::Places places;
    places.programFiles = dir.string();
    places.settingsFile = settingsFile().string();
    places.cataloguePath = (dir / "waveform.cfg").string();
    places.libraryFolder = dir.string();
    app = std::make_unique<WaveAppView>(*model, 16, places);
    // When the start-up flag is off, nothing is shown and no events are recorded, so a test can
    // check that state.
    if (!app->startupFlag()) return;
    app->resize(1000, 760);
    setBusyCursorHook(&noWaitCursor);
    app->showStartup();
    events.push_back("shown");
    // ASSERT_TRUE returns from this void method on failure, so the remaining steps are skipped.
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.get()));
    // Until the main loop runs the start-up message is posted again, ten times at most.
    numora::VNotifier::waitUntil([this] { return app->deferredStartup()->done(); });
    events.push_back(engineHas("startup_check") ? "startup ran" : "startup missing");
}

void WaveRig::TearDown() {
    // The window goes first because it was built on a reference to the document.
    app.reset();
    model.reset();
    numora::VMessageBox::setHook({});
    numora::VMessageBox::setQuestionHook({});
    numora::VMessageBox::setChoiceHook({});
    numora::AboutBox::setModalHook({});
    DspStartupDialog::setHook({});
    ExprInput::setHook({});
    numora::InputDialog::setHook({});
    numora::VFileDialog::setHook({});
    numora::VListDialog::setHook({});
    TransferSetupDialog::setHook({});
    unsetenv("NUMORA_VISA_LIBRARY");
    numora::VBeep::setHook({});
    numora::VClipboard::setStore({});
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing during teardown.
    fs::remove_all(dir, ec);
}

void WaveRig::writeFile(const fs::path& path, const std::string& text) {
    // The temporary stream flushes and closes at the end of the statement; binary mode writes the
    // bytes unchanged.
    std::ofstream(path, std::ios::binary) << text;
}

void WaveRig::setClientSize(WaveEditView* view, int w, int h) {
    QMdiSubWindow* f = view->frame();
    // extra is everything the frame adds around the plotting viewport. Example: frame 520x240 with
    // viewport 500x200 gives extra 20x40, so a 710x510 client needs a 730x550 frame.
    const QSize extra = f->size() - view->viewport()->size();
    f->resize(w + extra.width(), h + extra.height());
    pump();
}

WaveEditView* WaveRig::openWaveform(const std::string& name) {
    // The reply lasts only for Ctrl+N, so later prompts do not reuse it.
    nameReply = name;
    key(app.get(), Qt::Key_N, Qt::ControlModifier);
    nameReply.reset();
    WaveEditView* view = app->windows()->findViewByName(name);
    // A refused name makes no window, so null comes back and nothing is resized.
    if (view == nullptr) return nullptr;
    setClientSize(view, clientWidth, clientHeight);
    app->windows()->activateView(view);
    pump();
    return view;
}

void WaveRig::enterExpression(WaveEditView* view, const std::string& text, bool autoUpdate) {
    expressionReply = text;
    expressionCheck = autoUpdate;
    key(view, Qt::Key_E, Qt::ControlModifier);
    expressionReply.reset();
    expressionCheck.reset();
}

void WaveRig::press(WaveEditView* view, QPoint logical, Qt::MouseButton button) {
    QTest::mousePress(view->viewport(), button, Qt::NoModifier, device(logical));
}

void WaveRig::moveTo(WaveEditView* view, QPoint logical) { QTest::mouseMove(view->viewport(), device(logical)); }

void WaveRig::release(WaveEditView* view, QPoint logical, Qt::MouseButton button) {
    QTest::mouseRelease(view->viewport(), button, Qt::NoModifier, device(logical));
}

void WaveRig::click(WaveEditView* view, QPoint logical, Qt::MouseButton button) {
    press(view, logical, button);
    release(view, logical, button);
}

// Three steps of a quarter each, then the exact end, because integer division can drop a
// remainder. Example: (100,50) to (300,450) gives a step of (50,100), moves to (150,150),
// (200,250), (250,350), then (300,450).
void WaveRig::drag(WaveEditView* view, QPoint from, QPoint to) {
    press(view, from);
    const QPoint step = (to - from) / 4;
    for (int k = 1; k < 4; ++k) moveTo(view, from + step * k);
    moveTo(view, to);
    release(view, to);
}

void WaveRig::key(QWidget* target, Qt::Key k, Qt::KeyboardModifiers mods) { QTest::keyClick(target, k, mods); }

std::vector<double> WaveRig::samplesOf(const WaveEditView* view) {
    std::vector<double> v;
    // A waveform with no sample list yields an empty vector.
    if (const DataPointList* s = view->waveform()->samples()) v.assign(s->data(), s->data() + s->count());
    return v;
}

std::vector<double> WaveRig::engineValues(const std::string& name) const {
    QalixValueRecord rec{};
    std::string n = name;
    std::vector<double> v;
    // Empty when there is no window, the lookup fails or the record holds no data; the name is
    // copied because the call takes a non-const buffer.
    if (app == nullptr || QalixGetValue(app->engineHandle(), QalixInfoVariable, n.data(), &rec) != 0 ||
        rec.data == nullptr)
        return v;
    // rows times cols is computed in size_t so a large matrix cannot overflow an int.
    v.assign(rec.data, rec.data + std::size_t(rec.rows) * std::size_t(rec.cols));
    return v;
}

bool WaveRig::engineHas(const std::string& name) const {
    QalixValueRecord rec{};
    std::string n = name;
    return app != nullptr && app->engineHandle() != nullptr &&
           QalixGetValue(app->engineHandle(), QalixInfoVariable, n.data(), &rec) == 0;
}

// This only runs events already waiting; it does not wait for new ones.
void WaveRig::pump() { QCoreApplication::processEvents(); }

void WaveRig::trigger(const char* command) { app->action(command)->trigger(); }

void WaveRig::runCommand(const std::string& text) {
    commandReply = text;
    trigger("scriptCommand");
    commandReply.reset();
}

WaveEditView* WaveRig::viewVariable(const std::string& name) {
    // The first trigger answers with nothing, which only captures the offered names in
    // listEntries; the second trigger picks the wanted name by its index.
    listReply.reset();
    trigger("viewCommand");
    const auto at = std::find(listEntries.begin(), listEntries.end(), name);
    if (at == listEntries.end()) return nullptr;
    listReply = int(at - listEntries.begin());
    trigger("viewCommand");
    listReply.reset();
    return app->windows()->findViewByName(name);
}

WaveEditView* WaveRig::amplitudeWindowOf(const std::string& name) {
    WaveEditView* time = viewVariable(name);
    if (time == nullptr) return nullptr;
    setClientSize(time, clientWidth, clientHeight);
    trigger("amplitudeCommand");
    WaveEditView* amplitude = WaveEditView::activeView();
    // If the command made no new window, the time window stays active and null is returned.
    return amplitude != time ? amplitude : nullptr;
}

std::string WaveRig::outputText() const { return app->debugView()->text(); }

}  // namespace wavetest
