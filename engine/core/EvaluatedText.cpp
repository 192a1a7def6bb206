// Evaluated text: the eval built-in and the engine operation that runs a text
// for the module services. Both compile the first line of a text with a
// program-file parser of their own and run it on the engine's current state
// (its names are the workspace's, as that parser reads them, also when a
// function evaluates it), keeping and then restoring what that run changes:
// running code, program counter, echo flag and current line. A text that
// evaluates itself would recurse once per level on the C++ stack, so each
// level counts against the frame limit as a script does.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/CharacterCodes.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/MachineContainr.h"

#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/YPParse.h"

namespace {
constexpr int requestAll = 1000;
constexpr int captureOn = 1;

// The characters of a string value in column order, all of them: the parser refuses a
// line longer than it takes, where a cut here would run part of the line.
std::string textOf(const NumericArray* value) {
    std::string text;
    const int64_t n = int64_t(value->rows()) * value->cols();
    for (int64_t k = 0; k < n; ++k) {
        const double x = value->realAt(-1, int(k));
        text += characterOfCode(x);
    }
    return text;
}

// Compiles the first line of text (capture on for eval, with the outputs it
// wants) and runs it when it compiled, on the engine's state, which comes
// back as it was.
void runFirstLine(QalixProgram& e, const std::string& text, int flags, int requested) {
    const int savedEcho = e.echoFlag;
    const int savedCounter = e.programCounter;
    MachineContainr* savedCode = e.runningCode;
    const int savedLine = e.currentLine;
    char savedLineText[sizeof e.currentLineText];
    std::memcpy(savedLineText, e.currentLineText, sizeof savedLineText);

    if (e.enterNesting()) {
        e.echoFlag = 0;
        auto* parser = new YPParse(&e, text.c_str(), flags);
        if (parser->open(requested, 0) == 0) {
            parser->yyparse();
            if (e.errorCode == 0) {
                e.runningCode = parser->code();
                e.runningWords = e.runningCode != nullptr ? e.runningCode->words() : nullptr;
                e.run(0);
            }
        }
        delete parser;
        e.leaveNesting();
    }

    e.echoFlag = savedEcho;
    e.programCounter = savedCounter;
    e.runningCode = savedCode;
    e.runningWords = savedCode != nullptr ? savedCode->words() : nullptr;
    e.currentLine = savedLine;
    std::memcpy(e.currentLineText, savedLineText, sizeof savedLineText);
}

}  // namespace

void QalixProgram::opEval(int) {
    int nargout = codeWord(-1);
    if (nargout >= requestAll) nargout -= requestAll;
    checkArgCount(1, 1);
    if (errorCode != 0) return;
    SymbolEntry* argument = currentStack->pop();
    if (argument == nullptr || rejectUndefined(argument)) return;
    // Nothing to run: every output wanted is [].
    if (argument->kind == SymbolEntry::EMPTY) {
        releaseCell(argument);
        for (int k = std::max(nargout, 1); k > 0; --k) opPushEmpty(0);
        return;
    }
    if (!argument->holdsArray() || !argument->hasFlag(SymbolEntry::STRING)) {
        noteCellName(argument);
        releaseCell(argument);
        setErrorCode(errorInvalidOperand);
        return;
    }
    // The text is a copy: the argument can go now, whatever the text does to its variable.
    const std::string text = textOf(argument->value.array);
    releaseCell(argument);

    StackQalix* stack = currentStack;
    const int depth = stack->count();
    runFirstLine(*this, text, captureOn, nargout);

    // Every call delivers its outputs with output 1 on top: the values kept are
    // the topmost ones, and the outputs the text did not deliver are [] beneath them.
    const int wanted = nargout > 0 ? nargout : 1;
    const int produced = std::max(0, stack->count() - depth);
    std::vector<SymbolEntry*> top;
    top.reserve(size_t(produced));
    for (int k = 0; k < produced; ++k) top.push_back(stack->pop());
    for (int k = wanted; k < produced; ++k) releaseCell(top[size_t(k)]);
    for (int k = produced; k < wanted; ++k) opPushEmpty(0);
    for (int k = std::min(produced, wanted) - 1; k >= 0; --k) stack->push(top[size_t(k)]);
}

int QalixProgram::evalText(const char* text) {
    runFirstLine(*this, text != nullptr ? std::string(text) : std::string(), 0, 0);
    return 0;
}
