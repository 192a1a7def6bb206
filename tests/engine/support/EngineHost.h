// EngineHost - a test host for the engine: it creates one engine through the
// exported interface, registers every callback kind but the diary (with it
// the host would keep the diary itself), and records what each
// callback receives, so tests can drive the engine as a real host does and
// check what it was told. Program text for QalixEvaluate is queued with
// setSource(); replies for input and keyboard requests with queueInput() and
// queueKeyboardLine(). Debug output of the engine is captured while the host
// lives.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "numeng1.h"
#include "platform/system/DebugOutput.h"

class EngineHost {
public:
    // One print callback call: the code, the text (empty for none) and, when a
    // value record was passed, a copy of it and of its elements.
    struct Printed {
        int code = 0;
        bool hasText = false;
        std::string text;
        bool hasRecord = false;
        QalixValueRecord record{};
        std::vector<double> data;
    };
    struct Phase {
        std::string name;  // "" for none
        bool hasName = false;
        int phase = 0;
    };
    struct DebugLine {
        std::string file;
        bool hasFile = false;
        int line = 0;
    };
    struct Pause {
        int seconds = 0;
        int code = 0;
        std::string text;
    };
    // An input request: the prompt, the option letter and the flag byte after it.
    struct InputRequest {
        std::string prompt;
        char letter = 0;
        int flag = -1;
    };
    struct GraphRequest {
        int a = 0;
        int b = 0;
    };

    // registerAll: register every callback kind with this host as context.
    explicit EngineHost(bool registerAll = true);
    ~EngineHost();
    EngineHost(const EngineHost&) = delete;
    EngineHost& operator=(const EngineHost&) = delete;

    QalixProgram* engine() const { return engine_; }
    // Clears the engine's error code, as the start of a run does, so that a test can go on
    // driving handlers after an error it checked.
    void clearError() { clearError(engine_); }
    static void clearError(QalixProgram* engine);
    void registerCallbacks();

    // Program text that the source-line callback hands out, line by line.
    void setSource(const std::string& text);
    // QalixEvaluate of text; the record of the run is kept in lastRecord.
    int evaluate(const std::string& text);
    std::string errorText();

    // Real, complex and string values through QalixSetValue / QalixGetValue.
    int setReal(const char* name, int rows, int cols, const std::vector<double>& data);
    int getRecord(const char* name, QalixValueRecord* out, int kind = QalixInfoVariable);
    std::vector<double> elementsOf(const QalixValueRecord& rec) const;
    // The record of a variable; type -1 when there is none.
    QalixValueRecord record(const char* name);
    // The engine's trace text, one entry per line (each with its line end).
    std::vector<std::string> traceLines() const;

    void queueInput(const std::string& reply) { inputs_.push_back(reply); }
    void queueKeyboardLine(const std::string& line) { keyboardQueue_.push_back(line); }
    // What the print callback received as text (code 1, no record), joined.
    std::string printedText() const;
    // The captured debug output, joined.
    std::string debugText() const;
    void clearRecords();

    QalixValueRecord lastRecord{};
    int lastResult = 0;
    int graphWindowReply = 0;
    int yieldReply = 0;
    // Run at each yield, as a host serving its own calls between passes of a run does.
    std::function<void()> atYield;
    // Run at each variable-changed notice with the variable's name, after it is recorded, as
    // a host whose bound fields write back what they show does.
    std::function<void(const std::string&)> atChange;

    std::vector<Printed> printed;
    std::vector<Phase> phases;
    std::vector<DebugLine> debugLines;
    std::vector<int> hostCommands;
    std::vector<std::string> inputPrompts;
    std::vector<InputRequest> inputRequests;
    std::vector<std::string> keyboardNotices;  // "\x01", "\x02" and line requests ("")
    std::vector<std::string> texts;
    std::vector<std::string> changedVariables;
    // Per variable-changed notice: its caption and the variable's first element then (NaN for none).
    std::vector<std::string> changedCaptions;
    std::vector<double> changedValues;
    std::vector<Pause> pauses;
    std::vector<GraphRequest> graphRequests;
    std::vector<std::string> debugOutput;
    // Every notice in arrival order: "phase N", "line N", "print", "yield", "command N".
    std::vector<std::string> events;
    int sourceRequests = 0;
    int yields = 0;

private:
    static int onSourceLine(char* buf, void* ctx);
    static void onInputRequest(char* buf, void* ctx);
    static int onKeyboardLine(char* buf, void* ctx);
    static int onPrint(int code, QalixValueRecord* rec, const char* text, void* ctx);
    static void onPause(int seconds, void* ctx, int code, const char* caption, const char* text);
    static int onYield(int zero, void* ctx);
    static void onVariableChanged(const char* caption, QalixValueRecord* rec, void* ctx);
    static void onText(const char* text, void* ctx);
    static void onHostCommand(int code, void* ctx, int, int, int);
    static void onDebugLine(const char* file, int line, void* ctx);
    static void onPhase(const char* name, int phase, void* ctx);
    static int onGraphWindow(int a, int b, void* out, void* ctx);
    static void onDebugOutput(void* ctx, const char* text);
    static int fillLine(std::deque<std::string>& queue, char* buf);

    QalixProgram* engine_ = nullptr;
    std::deque<std::string> source_;
    int nextLine_ = 1;
    std::deque<std::string> inputs_;
    std::deque<std::string> keyboardQueue_;
    numora::DebugSinkSlot previousSink_;
};

// text with its quotes doubled, to sit inside a string constant of the language (an eval text).
inline std::string doubledQuotes(const std::string& text) {
    std::string out;
    for (char ch : text) {
        out += ch;
        if (ch == '\'') out += '\'';
    }
    return out;
}
