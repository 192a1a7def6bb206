#pragma once
// WaveRig - the waveform editor's windows as a person uses them, for the widget tests: a
// document and its main window on an engine whose search path holds stand-in startup and
// transform scripts in a temporary folder, every box and dialog answered by a recorder or
// driven in place, the clipboard an in-memory store, and waveform windows opened through
// the program's own route at a fixed client size, so the logical drawing space maps 1:1
// onto the pixels. Mouse and key events go to the real widgets; logical points are given
// and turned into device points of the plotting area.

#include <gtest/gtest.h>

#include <QPoint>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "waveform/WaveModel.h"
#include "platform/views/VMessageBox.h"
#include "waveform/views/WaveAppView.h"

class ExprInput;
class DspStartupDialog;
class TransferSetupDialog;
class WaveEditView;

namespace wavetest {

namespace fs = std::filesystem;

// Exactly equal, bit for bit (0.0 and -0.0 differ; NaNs compare by their bits).
bool sameBits(const std::vector<double>& a, const std::vector<double>& b);
// The whole of a file ("" when it cannot be read).
std::string fileBytes(const fs::path& path);

class WaveRig : public ::testing::Test {
protected:
    // The plotting area is 700 x 500 device pixels at (5, 5) of a 710 x 510 client.
    static constexpr int clientWidth = 710, clientHeight = 510;

    void SetUp() override;
    void TearDown() override;

    // Makes the document and the main window and runs the start-up (the window's first
    // showing, then the deferred part once events run). Tests that prepare files first
    // call it themselves (autoStart false).
    void start();
    bool autoStart = true;

    // A folder file of the stand-in scripts' folder or the settings.
    void writeFile(const fs::path& path, const std::string& text);
    fs::path settingsFile() const { return dir / "waveform.ini"; }

    // A waveform window made through the Create command (Ctrl+N), at the fixed size and
    // with the focus.
    WaveEditView* openWaveform(const std::string& name);
    void setClientSize(WaveEditView* view, int w, int h);
    // The waveform gets an expression through Ctrl+E and the expression dialog.
    void enterExpression(WaveEditView* view, const std::string& text, bool autoUpdate = false);

    // Mouse and keys at logical points of the plotting area.
    static QPoint device(QPoint logical) { return logical + QPoint(5, 5); }
    void press(WaveEditView* view, QPoint logical, Qt::MouseButton button = Qt::LeftButton);
    void moveTo(WaveEditView* view, QPoint logical);
    void release(WaveEditView* view, QPoint logical, Qt::MouseButton button = Qt::LeftButton);
    void click(WaveEditView* view, QPoint logical, Qt::MouseButton button = Qt::LeftButton);
    void drag(WaveEditView* view, QPoint from, QPoint to);
    void key(QWidget* target, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier);

    // Samples as the window holds them and as the engine holds them.
    static std::vector<double> samplesOf(const WaveEditView* view);
    std::vector<double> engineValues(const std::string& name) const;
    bool engineHas(const std::string& name) const;
    // Runs the events that are waiting.
    static void pump();
    // Runs a command as its menu item does (nothing when it is greyed).
    void trigger(const char* command);
    // Runs the engine command text through Command....
    void runCommand(const std::string& text);
    // Opens the engine variable of that name through Waveforms > View....
    WaveEditView* viewVariable(const std::string& name);
    // The Amplitude window of the variable name, viewed (Waveforms > View) in a window of the
    // test's client size; null when either window is missing.
    WaveEditView* amplitudeWindowOf(const std::string& name);
    // The text the debug/output window shows.
    std::string outputText() const;

    std::unique_ptr<WaveModel> model;
    std::unique_ptr<WaveAppView> app;
    fs::path dir;

    // What the boxes and dialogs were asked, in order, and how they answer.
    std::vector<std::string> boxes;   // "caption|text"
    std::vector<std::string> events;  // the start-up's steps as they came
    std::vector<int> aboutTimes;
    std::optional<std::string> expressionReply;
    std::optional<bool> expressionCheck;
    std::vector<std::string> expressionPrompts;
    std::optional<std::string> nameReply;
    std::optional<std::string> commandReply;
    std::optional<std::string> fileReply;  // the file dialogs' answer
    std::vector<std::string> fileDialogs;  // "open|save title|pattern"
    std::optional<int> listReply;          // the list dialog's answer
    std::vector<std::string> listTitles;
    std::vector<std::string> listEntries;                                           // the last list offered
    bool yesReply = true;                                                           // Yes/No questions
    numora::VMessageBox::Answer choiceReply = numora::VMessageBox::Answer::Cancel;  // Yes/No/Cancel
    std::function<void(TransferSetupDialog&)> setupDriver;
    std::function<void(DspStartupDialog&)> dspDriver;
    std::map<std::string, std::string> clipboard;
    bool clipboardFails = false;
    int beeps = 0;
};

}  // namespace wavetest
