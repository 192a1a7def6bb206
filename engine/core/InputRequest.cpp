// The input and uiEvent built-ins: a prompt goes to the host through the
// input-request callback with an option letter and a flag, and the reply the
// host writes back is compiled as one expression and run, its value being the
// result. A string reply becomes a string value as typed, whatever its length
// and quotes (written as a string constant it could exceed the line a parse
// takes). The reply runs on the engine's current state (names of the
// workspace), which comes back as it was afterwards.
#include <cstring>
#include <string>

#include "engine/core/CharacterCodes.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/MachineContainr.h"
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/YXParse.h"

namespace {
constexpr int requestAll = 1000;
constexpr int promptChars = 512;
// The prompt, a zero, the letter, the flag and a zero.
constexpr int requestBytes = promptChars + 4;
constexpr char defaultLetter = '_';

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

}  // namespace

void QalixProgram::opInput(int argument) {
    int nargout = codeWord(-1);
    if (nargout >= requestAll) nargout -= requestAll;
    if (nargout > 1) {
        setErrorCode(errorTooManyArguments);
        return;
    }
    const int nargin = checkArgCount(1, 2);
    if (errorCode != 0) return;
    SymbolEntry* last = currentStack->pop();
    if (last == nullptr || rejectUndefined(last)) return;

    char letter = defaultLetter;
    char flag = argument == 0 ? 1 : 0;
    bool stringReply = false;
    SymbolEntry* prompt = last;
    if (nargin == 2) {
        SymbolEntry* option = last;
        prompt = currentStack->pop();
        if (prompt == nullptr || rejectUndefined(prompt)) {
            releaseCell(option);
            return;
        }
        const NumericArray* o = option->array();
        if (o == nullptr || !option->hasFlag(SymbolEntry::STRING) || o->rows() != 1 || o->cols() < 1) {
            releaseCell(option);
            releaseCell(prompt);
            setErrorCode(errorInvalidOperand);
            return;
        }
        const char first = characterOfCode(o->realAt(-1, 0));
        switch (lowerAscii(first)) {
        case 'n':
        case 'm':
        case 'y':
            letter = lowerAscii(first);
            break;
        case 'f':
        case 's':
            letter = lowerAscii(first);
            stringReply = true;
            break;
        default:
            letter = first;
            break;
        }
        if (o->cols() >= 2) flag = lowerAscii(characterOfCode(o->realAt(-1, 1))) == 'a' ? 0 : 1;
        releaseCell(option);
    }

    const NumericArray* p = prompt->array();
    if (p == nullptr) {
        noteCellName(prompt);
        releaseCell(prompt);
        setErrorCode(errorInvalidOperand);
        return;
    }
    // The buffer the host reads and answers in; a longer prompt is shown cut.
    char request[requestBytes] = {};
    const int64_t n = int64_t(p->rows()) * p->cols();
    int used = 0;
    for (int64_t k = 0; k < n && used < promptChars; ++k) request[used++] = characterOfCode(p->realAt(-1, int(k)));
    request[used] = '\0';
    request[used + 1] = letter;
    request[used + 2] = flag;
    request[used + 3] = '\0';
    releaseCell(prompt);

    const CallbackSlot* s = callback(QalixInputRequest);
    std::string reply;
    if (s != nullptr && s->function != nullptr) {
        reinterpret_cast<QalixInputRequestFn>(s->function)(request, s->context);
        reply.assign(request, strnlen(request, sizeof request));
    }
    if (reply.empty()) {
        opPushEmpty(0);
        return;
    }

    if (stringReply) {
        SymbolEntry* cell = newStringCell(SymbolEntry::DARRAY, reply.c_str(), false);
        if (cell == nullptr) {
            setErrorCode(errorOperationFailed);
            return;
        }
        currentStack->push(cell);
        return;
    }
    const std::string& text = reply;
    StackQalix* stack = currentStack;
    const int depth = stack->count();
    const int savedCounter = programCounter;
    MachineContainr* savedCode = runningCode;
    const int savedLine = currentLine;
    char savedLineText[sizeof currentLineText];
    std::memcpy(savedLineText, currentLineText, sizeof savedLineText);
    // A reply may ask for input again; each level counts against the frame limit.
    if (enterNesting()) {
        auto* parser = new YXParse(this, text.c_str());
        parser->reset();
        parser->yyparse();
        if (errorCode == 0) {
            runningCode = parser->code();
            runningWords = runningCode != nullptr ? runningCode->words() : nullptr;
            run(0);
        }
        if (errorCode == 0 && currentStack == stack && stack->count() <= depth) opPushEmpty(0);
        delete parser;
        leaveNesting();
    }
    programCounter = savedCounter;
    runningCode = savedCode;
    runningWords = savedCode != nullptr ? savedCode->words() : nullptr;
    currentLine = savedLine;
    std::memcpy(currentLineText, savedLineText, sizeof savedLineText);
}
