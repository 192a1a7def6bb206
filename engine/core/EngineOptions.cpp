// Options, named switches and callbacks of the engine.
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <strings.h>

#include "engine/core/ModuleServices.h"
#include "engine/core/QalixProgram.h"

namespace {

// The engine-wide option flags of option 5, shared by every engine of the process.
std::atomic<int> switchBits{0};

// Decimal text as the option's value: leading white space, an optional sign,
// digits up to the first other character; no digits read as 0.
int parseDecimal(const char* text) {
    if (text == nullptr) return 0;
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    long long value = 0;
    while (*text >= '0' && *text <= '9') {
        value = value * 10 + (*text++ - '0');
        if (value > 0x7fffffffLL) value = 0x7fffffffLL;  // only zero or non-zero matters
    }
    return int(negative ? -value : value);
}

}  // namespace

int EngineSwitches::flags() { return switchBits.load(); }

bool EngineSwitches::isSet(int flag) { return (switchBits.load() & flag) != 0; }

bool EngineSwitches::setNamed(const char* name, int value) {
    if (name == nullptr) return false;
    int bit = 0;
    if (strcasecmp(name, "RowColMulOK") == 0)
        bit = rowColMulOK;
    else if (strcasecmp(name, "EnginePrint") == 0)
        bit = enginePrint;
    else if (strcasecmp(name, "PrintHTML") == 0)
        return true;  // accepted, changes nothing
    else
        return false;
    if (value != 0)
        switchBits.fetch_or(bit);
    else
        switchBits.fetch_and(~bit);
    return true;
}

int QalixProgram::setOption(int option, intptr_t value, const char* text) {
    switch (static_cast<unsigned>(option)) {
    case QalixCaseSensitive:
        caseWord = int(value);
        return 0;
    case QalixIndexBase:
        indexBase = int(value);
        return 0;
    case QalixDisplayDigits:
        displayDigits = int(value);
        return 0;
    case QalixStepMode:
        stepMode = int(value);
        // A host that follows lines from now on hears first of the calls it was not told of.
        if (stepMode != 0) tellOpenCalls();
        return 0;
    case QalixDebugNotify:
        statementNotify = int(value);
        if (value == 0) stepMode = 0;
        return 0;
    case QalixNamedFlag:
        EngineSwitches::setNamed(reinterpret_cast<const char*>(value), parseDecimal(text));
        return 0;
    case QalixHostWorkspace:
        hostWorkspace = value != 0 ? 1 : 0;
        return 0;
    default:
        return 1;
    }
}

int QalixProgram::setCallBack(int kind, void* context, void* function) {
    const unsigned k = static_cast<unsigned>(kind);
    if (k > 15 || k == 13 || k == 14) return 1;
    const int slot = k == 15 ? 13 : int(k);
    callbacks[slot].context = context;
    callbacks[slot].function = function;
    if (k == QalixGraphWindow) services.graphWindow = function != nullptr ? ModuleServices::graphWindow : nullptr;
    return 0;
}
