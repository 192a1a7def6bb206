#pragma once
// TransferRig - the waveform editor on a test catalogue whose models name stand-in
// instrument scripts: loop_dl sends a waveform to the loopback instrument library (its
// arguments as an "ARGS" and a "NUMS" message, then the samples as "WAVE v1,v2,...,"),
// loop_ul asks it for its trace ("WAVE?") and answers the samples, then sends its
// arguments. The loopback keeps the trace it was sent and lets the test read the messages
// it received and fill the trace it answers. A message goes as one format text with no
// data, which the engine writes in one piece (the texts here hold no backslash).

#include <string>
#include <vector>

#include "WaveRig.h"

namespace wavetest {

// The loopback instrument library's test exports, reached through the copy the engine
// loaded.
struct Loopback {
    Loopback();
    ~Loopback();
    // The messages received since the last call, one a line.
    std::string takeMessages();
    std::string memory();
    void setMemory(const std::string& text);

    void* handle = nullptr;

private:
    std::string text(const char* exportName);
};

class TransferRig : public WaveRig {
protected:
    TransferRig() { autoStart = false; }
    void SetUp() override;

    // The catalogue with text as the engine name of the download trace and function as
    // the download model's function; the settings choose it and the loopback instrument.
    void startWith(const std::string& engineName = "chan one", const std::string& function = "loop_dl");
    // The samples of a "v1,v2,...," text.
    static std::vector<double> valuesOf(const std::string& text);
    // The line of the messages that begins with word and a blank, without them.
    static std::string messageOf(const std::string& messages, const std::string& word);

    Loopback loopback;
};

}  // namespace wavetest
