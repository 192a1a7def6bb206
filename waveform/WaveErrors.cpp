/*
 * Maps the editor's status codes to fixed texts and shows them in message boxes. messageText
 * indexes a table of 55 texts; codes 1000 to 1002 are first shifted onto entries 10 to 12, and
 * every code outside the table yields an empty text. Every box goes through showMessage, which
 * suspends the busy state around it.
 */
#include "waveform/WaveErrors.h"

#include "platform/system/MessageBox.h"
#include "waveform/WaveUtilities.h"

namespace {

// Quoted exactly, trailing blanks included.
const char* const messageTable[] = {
    "",
    "QALIX Parser\nError",
    "QALIX Parser\nStack Overflow",
    "QALIX Parser\nSyntax Error",
    "QALIX Parser\nUndefined Variable",
    "QALIX Parser\nMemory Error",
    "QALIX Parser\nDivide By Zero Error",
    "QALIX Parser\nConstant Expression Not Allowed",
    "QALIX Parser\nOperation Cancelled by User !",
    "QALIX Parser\nMath Error (Domain or Singularity) !",
    "QALIX Parser\nInternal Error #0",
    "QALIX Parser\nInternal Error #1",
    "QALIX Parser\nInternal Error #2",
    "Amplitude value is out of range, try again",
    "Frequency value is out of range, try again",
    "Waveform size is out of range, try again",
    "Could not find library waveform",
    "Could not add waveform to library",
    "Could not delete waveform from library",
    "Could not load waveform library",
    "Could not save waveform library",
    "Wrong version of library",
    "Data out of range",
    "Address out of range",
    "GPIB error",
    "GPIB timeout",
    "Could not find GPIB board",
    "Could not find GPIB Arb",
    "out of memory",
    "GPIB Error - EDVR - DOS error",
    "GPIB Error - ECIC Function requires GPIB board to be CIC ",
    "GPIB Error - ENOL Write function detected no Listeners   ",
    "GPIB Error - EADR Interface board not addressed correctly",
    "GPIB Error - EARG Invalid argument to function call      ",
    "GPIB Error - ESAC Function requires GPIB board to be SAC ",
    "GPIB Error - EABO I/O operation aborted                  ",
    "GPIB Error - ENEB Non-existent interface board           ",
    "GPIB Error - EOIP Error with allocating DMA buffer",
    "GPIB Error #9",
    "GPIB Error - EQIP I/O operation started before previous operation completed",
    "GPIB Error - ECAP No capability for intended operation ",
    "GPIB Error - EFSO VFile system operation error          ",
    "GPIB Error #13",
    "GPIB Error - EBUS Command error during device call ",
    "GPIB Error - ESTB VSerial poll status byte lost     ",
    "GPIB Error - ESRQ SRQ remains asserted             ",
    "GPIB Error #17",
    "GPIB Error #18",
    "GPIB Error #19",
    "GPIB Error - ETAB The return buffer is full.",
    "Insufficient VMemory !",
    "VSerial Error: Internal error",
    "VSerial Error: VPort in use or not present",
    "VSerial Error: Timeout",
    "VSerial Error: Driver error",
};
// The static_assert pins the table at 55 texts, below this bound, so messageText must check both
// numbers.
constexpr int tableEntries = 71;  // entries 55 ... 70 hold no text
static_assert(sizeof messageTable / sizeof messageTable[0] == 55);

}  // namespace

std::string messageText(std::int32_t code) {
    // For example 1001 becomes 11, the table's second internal-error text.
    if (code >= 1000 && code <= 1002) code -= 990;
    // Both bounds are checked, so codes 55 ... 70, which tableEntries admits, still read as empty
    // instead of reaching past the table's end.
    if (code < 0 || code >= tableEntries || code >= 55) return "";
    return messageTable[code];
}

void showMessage(const std::string& caption, const std::string& text) {
    // The busy state is suspended before the modal box and resumed once it returns, so the box is
    // never shown under the wait cursor.
    suspendBusy();
    numora::showMessageBox(text.c_str(), caption.c_str(), numora::mbOk);
    resumeBusy();
}

void showError(const std::string& text) { showMessage("Error", text); }

// An unknown code still shows a box, captioned Error, with an empty text.
void showErrorCode(std::int32_t code) { showMessage("Error", messageText(code)); }
