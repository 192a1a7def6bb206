#pragma once
// The waveform editor's one connection to the engine: it creates and closes the engine,
// hands waveforms to it as variables, fetches variables back as sample lists and runs
// command texts through QalixScript. Command texts are built in growable strings and
// handed over whole; every name spliced into a command must be an identifier (a letter,
// then letters, digits or '_', at most 32 characters), so a name read from a file can
// never run a statement. The folder of the program files the editor relies on (the
// startup script and the transform functions) is put on the engine's search path.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "numeng1.h"

class DataPointList;

class QalixSession {
public:
    // The text given when a name is not an identifier.
    static constexpr const char* invalidNameText = "Invalid Waveform Name, try again";

    // programFiles: the folder put on the search path ("" for none).
    explicit QalixSession(const std::string& programFiles = defaultProgramFiles());
    ~QalixSession();
    QalixSession(const QalixSession&) = delete;
    QalixSession& operator=(const QalixSession&) = delete;

    // The folder of the editor's program files in this tree.
    static std::string defaultProgramFiles();

    QalixProgram* handle() const { return handle_; }

    // Defines the engine variable "t" = start + (0 : frequency/points : frequency);
    // answers the status of the run.
    std::int32_t defineTimeVector(double start, double frequency, std::int32_t points);
    // Null on success, else the error text (valid until the next failing call).
    const char* putVariable(const DataPointList& list, const std::string& name);
    std::int32_t getValue(int kind, const std::string& name, QalixValueRecord& record);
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
    void abort() {}
    void setOutputOptions(int, double) {}

    std::int32_t lastStatus() const { return lastStatus_; }
    const std::string& errorText() const { return errorText_; }
    const std::string& commandText() const { return commandText_; }
    bool busy() const { return busy_; }
    bool abortable() const { return abortable_; }

    // The status line ("Wait..." while a command runs, "" after) and the command states of
    // the main window; the windows set them.
    std::function<void(const std::string&)> statusHook;
    std::function<void()> commandStateHook;

private:
    const char* fail(const char* text);
    const char* engineError();

    QalixProgram* handle_ = nullptr;
    bool busy_ = false;
    bool abortable_ = false;
    std::int32_t lastStatus_ = 0;
    std::string errorText_;
    std::string commandText_;
};
