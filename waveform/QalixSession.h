#pragma once
// The waveform editor's one connection to the engine, which the program's engine host
// makes and closes (engines are made in that one place): it hands waveforms to it as
// variables, fetches variables back as sample lists and runs command texts through
// QalixScript. Command texts are built in growable strings and handed over whole; every
// name spliced into a command must be an identifier (a letter, then letters, digits or
// '_', at most 32 characters), so a name read from a file can never run a statement. The
// folder of the program files the editor relies on (the startup script and the transform
// functions) is put on the engine's search path.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "numeng1.h"

class DataPointList;

class QalixSession {
public:
    // The text given when a name is not an identifier.
    static constexpr const char* invalidNameText = "Invalid Waveform Name, try again";
    // The text of every call made without an engine.
    static constexpr const char* noEngineText = "The engine could not be started";
    // The engine reads lines of at most this many characters and refuses longer ones.
    static constexpr std::size_t maxLineChars = 511;
    // Whether every line of the command that assigns text to target (evaluate's form)
    // fits the engine's line, so callers can refuse a text before they change anything.
    static bool commandFits(const std::string& text, const char* target, bool relation);

    // Over an engine a desktop program's engine host made and closes (null: none);
    // programFiles: the folder put on the search path ("" for none).
    QalixSession(QalixProgram* engine, const std::string& programFiles);
    ~QalixSession();
    QalixSession(const QalixSession&) = delete;
    QalixSession& operator=(const QalixSession&) = delete;

    // The folder of the editor's program files in this tree.
    static std::string defaultProgramFiles();

    QalixProgram* handle() const { return handle_; }
    // The folder of the editor's program files this session put on the search path.
    const std::string& programFiles() const { return programFiles_; }
    // Lets go of the engine before its host closes it; every call afterwards answers as
    // without an engine.
    void detach() { handle_ = nullptr; }

    // Defines the engine variable "t" = start + (0 : frequency/points : frequency);
    // answers the status of the run.
    std::int32_t defineTimeVector(double start, double frequency, std::int32_t points);
    // Null on success, else the error text (valid until the next failing call).
    const char* putVariable(const DataPointList& list, const std::string& name);
    std::int32_t getValue(int kind, const std::string& name, QalixValueRecord& record);
    // The names of the engine's variables, read through a buffer of the size the engine
    // fills at most (it stops at a whole name) and never past its end.
    std::vector<std::string> variableNames();
    // Whether the engine holds a value (a variable) under name, which the engine then
    // reads before any function or program file of that name.
    bool isVariable(const std::string& name);
    // Whether that variable holds a string.
    bool isStringVariable(const std::string& name);
    // Whether the engine's own name table holds name (a variable, a built-in or a
    // function already compiled), so that no program file is searched for it.
    bool knowsName(const std::string& name);
    // The program file the engine's search would load for name (its working folder
    // first, then the search path, looked at again now; case-blind); "" when none.
    std::string programFilePath(const std::string& name);
    // On success *out is a new list of the variable's column count (null for an empty
    // value); on failure *out is left alone.
    const char* getVariable(const std::string& name, std::unique_ptr<DataPointList>* out, int wanted = 0);
    // Runs text; with a target it runs "target = text;" (" := " for a relation).
    const char* evaluate(const std::string& text, const char* target = nullptr, bool relation = false,
                         bool abortable = false);
    // 1 for a refused name, else 0 whatever the run answered.
    std::int32_t clearVariable(const char* name);
    bool isReservedName(const char*) const { return false; }
    void reset() {}
    // Stops the running command after its current statement (nothing when none runs).
    void abort();
    void setOutputOptions(int, double) {}

    std::int32_t lastStatus() const { return lastStatus_; }
    // The last command was stopped by an abort (Stop, the progress window, a close).
    bool lastRunAborted() const { return lastStatus_ == abortedStatus; }
    static constexpr std::int32_t abortedStatus = 8;
    const std::string& errorText() const { return errorText_; }
    const std::string& commandText() const { return commandText_; }
    // An engine call is on the stack (however deeply nested).
    bool busy() const { return depth_ > 0; }
    int callDepth() const { return depth_; }
    // The innermost running command may be aborted.
    bool abortable() const { return abortable_; }

    // The status line ("Wait..." while a command runs, "" after) and the command states of
    // the main window; the windows set them.
    std::function<void(const std::string&)> statusHook;
    std::function<void()> commandStateHook;
    // Called when the outermost engine call has returned.
    std::function<void()> idleHook;
    // Called as every engine call begins (true) and returns (false), so the host that
    // made the engine counts it.
    std::function<void(bool begins)> callHook;

private:
    const char* fail(const char* text);
    const char* engineError();
    // Counts one engine call for its lifetime.
    class Call;

    void start();

    QalixProgram* handle_ = nullptr;
    std::string programFiles_;
    int depth_ = 0;
    bool abortable_ = false;
    // The command running is the editor's own instant one, which the status line does not follow.
    bool quietStatus_ = false;
    std::int32_t lastStatus_ = 0;
    std::string errorText_;
    std::string commandText_;
};
