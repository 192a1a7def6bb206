/*
 * Holds the loopback helper and the transfer test rig. Loopback opens the loopback instrument
 * library when it is built and closes it when it is destroyed; its text exports are read in two
 * calls, first for the length and then for the text. SetUp writes the two instrument scripts and
 * empties the loopback's message queue, and startWith then writes the catalogue and the settings
 * before starting the editor. valuesOf and messageOf take apart what the loopback received.
 */
#include "TransferRig.h"

#include <dlfcn.h>

#include <cstdlib>

namespace wavetest {

namespace {

// Samples go out with %.17g, which turns a double back into the same bits, and each is followed by
// a comma, so the WAVE text ends in one.
const char* const downloadScript =
    "function loop_dl(aw, adev, aboard, aaddr, atrace, a2, a3, a1, atn, astart, astop, aamp, afreq, amode, aname)\n"
    "h = _devopen('VXI', aname, aaddr);\n"
    "k = fprintf(h, ['ARGS ' aboard '|' aaddr '|' atrace '|' a2 '|' a3 '|' a1 '|' amode '|' aname]);\n"
    "k = fprintf(h, sprintf('NUMS %d %d %d %d %.17g %.17g', [adev atn astart astop aamp afreq]));\n"
    "k = fprintf(h, ['WAVE ' sprintf('%.17g,', aw)]);\n"
    "_devclose(h);\n";

// The answer is read as a length block: two characters, the second being the digit count d, then d
// characters giving the length, then that many characters of samples.
const char* const uploadScript =
    "function y = loop_ul(adev, aboard, aaddr, atrace, a2, a3, a1, atn, astart, astop, aname)\n"
    "h = _devopen('VXI', aname, aaddr);\n"
    "k = fprintf(h, 'WAVE?');\n"
    "[p, n] = _devread(h, 2, 'c');\n"
    "d = sscanf(p(2), '%d');\n"
    "[c, n] = _devread(h, d, 'c');\n"
    "len = sscanf(c', '%d');\n"
    "[s, n] = _devread(h, len, 'c');\n"
    "y = sscanf(s', '%lf,')';\n"
    "k = fprintf(h, ['ARGS ' aboard '|' aaddr '|' atrace '|' a2 '|' a3 '|' a1 '|' aname]);\n"
    "k = fprintf(h, sprintf('NUMS %d %d %d %d', [adev atn astart astop]));\n"
    "_devclose(h);\n";

}  // namespace

Loopback::Loopback() { handle = dlopen(NUMORA_VISA_LOOPBACK, RTLD_NOW); }

Loopback::~Loopback() {
    if (handle != nullptr) dlclose(handle);
}

std::string Loopback::text(const char* exportName) {
    // Asked for its length first, then read whole.
    auto get = reinterpret_cast<int (*)(char*, int)>(dlsym(handle, exportName));
    // The first call, with no buffer, returns the length n; the buffer leaves room for a
    // terminator, and the resize drops it.
    const int n = get(nullptr, 0);
    std::string out(std::size_t(n) + 1, '\0');
    get(out.data(), n + 1);
    out.resize(std::size_t(n));
    return out;
}

std::string Loopback::takeMessages() { return text("loopbackTakeMessages"); }

std::string Loopback::memory() { return text("loopbackMemory"); }

void Loopback::setMemory(const std::string& text) {
    reinterpret_cast<void (*)(const char*)>(dlsym(handle, "loopbackSetMemory"))(text.c_str());
}

void TransferRig::SetUp() {
    WaveRig::SetUp();
    // The ASSERT ends the test here if the library did not load, showing dlerror's reason.
    ASSERT_NE(loopback.handle, nullptr) << dlerror();
    writeFile(dir / "loop_dl.m", downloadScript);
    writeFile(dir / "loop_ul.m", uploadScript);
    // Throws away messages left from earlier calls, so a test's first takeMessages sees only its
    // own.
    loopback.takeMessages();
}

void TransferRig::startWith(const std::string& engineName, const std::string& function) {
    writeFile(dir / "waveform.cfg",
              "[DownloadList]\n"
              "% make, destinations, labels\n"
              "Loopback, VFGC, Maker:, Instrument:, Channel:\n"
              "\tArb, " +
                  function +
                  ", 0, 127, 128\n"
                  "\t\tCH1, 1, 0, 127, \"" +
                  engineName +
                  "\", \"PRE A\", \"POST B\"\n"
                  "\t\tCH2, 2, 0, 63, ch2\n"
                  "\tSerial, loop_dl, 0, 1023, 1024,,,C\n"
                  "\t\tS1, 1\n"
                  "[UploadList]\n"
                  "Loopback, VF\n"
                  "\tScope, loop_ul, 0, 127, 128\n"
                  "\t\tCH1, 1, 0, 127, up, \"SETUP X\"\n"
                  "\tScope2, loop_ul, 0, 63, 64\n"
                  "\t\tA, 1\n\t\tB, 2, 0, 63, b, \"SETUP B\"\n");
    writeFile(settingsFile(),
              "[Setup]\nNumDataPts=128\nDownloadBus=2\nDownloadBoardAddr=VXI\nDownloadDeviceAddr=LOOP::INSTR\n"
              "UploadBus=2\nUploadBoardAddr=VXI\nUploadDeviceAddr=LOOP::INSTR\n"
              "[Download]\nMakeName=Loopback\nModelName=Arb\nTraceNum=0\n"
              "[Upload]\nMakeName=Loopback\nModelName=Scope\nTraceNum=0\n");
    // Started only now, because start reads both files just written.
    start();
}

std::vector<double> TransferRig::valuesOf(const std::string& text) {
    std::vector<double> v;
    const char* p = text.c_str();
    while (*p != '\0') {
        char* end = nullptr;
        v.push_back(std::strtod(p, &end));
        if (end == p) break;
        // Skips one comma. For "1,2.5," this gives {1, 2.5} and stops at the end.
        p = *end == ',' ? end + 1 : end;
    }
    return v;
}

std::string TransferRig::messageOf(const std::string& messages, const std::string& word) {
    const std::string head = word + " ";
    std::size_t at = messages.rfind("\n" + head);
    // A match on the very first line has no newline before it, so at becomes npos and at + 1 wraps
    // to 0. Because rfind is used, the last matching line wins.
    if (at == std::string::npos && messages.rfind(head, 0) == 0)
        at = std::size_t(-1);
    else if (at == std::string::npos)
        return "<none>";
    const std::size_t start = at + 1 + head.size();
    return messages.substr(start, messages.find('\n', start) - start);
}

}  // namespace wavetest
