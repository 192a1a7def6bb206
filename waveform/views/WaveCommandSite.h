#pragma once
// WaveCommandSite - what the waveform editor's command objects ask of the window they
// work for: running a command text as a command the user gave (the user may stop it with
// Stop) and showing its error as the error of such a command is shown. A narrow
// interface, so that a command object reaches nothing else of the main window.

#include <string>

class WaveCommandSite {
public:
    // Runs text through the engine session, abortable; answers the engine's error text
    // (empty after success), in stopped whether the user stopped it and in printed, when
    // given, what the engine printed meanwhile.
    virtual std::string runUserCommand(const std::string& text, bool* stopped, std::string* printed = nullptr) = 0;
    // Shows the engine's error text of such a command: in the status line when the user
    // stopped it, else in an error box.
    virtual void showEngineError(const char* text) = 0;

protected:
    ~WaveCommandSite() = default;
};
