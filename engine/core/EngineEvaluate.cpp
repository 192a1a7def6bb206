// The evaluation cycle: QalixEvaluate and QalixScript.
#include <cstring>
#include <string>

#include "engine/core/QalixProgram.h"
#include "engine/core/SymbolTable.h"
#include "engine/core/YYParse.h"

namespace {
constexpr int refusedWhileRunning = -1;

bool isBlankText(const std::string& text) { return text.find_first_not_of(" \t\r\n\x1a") == std::string::npos; }
}  // namespace

int QalixProgram::evaluate(QalixValueRecord* out, int* result) {
    // An engine already evaluating refuses, changing nothing of the run in progress.
    if (evaluating) return refusedWhileRunning;
    resetForRun();
    if (result != nullptr) *result = 0;
    valueRecord.type = QalixTypeUndefined;
    resetStacks();
    if (printList != nullptr) printList->clear();

    evaluating = 1;
    const bool notify = statementNotify != 0 && stepMode != 0;
    if (notify) notifyPhase(nullptr, QalixPhaseCompiling);
    // Without a source-line callback there is no text: nothing runs and the record stays type 6.
    if (callbacks[QalixSourceLine].function != nullptr && parser != nullptr) {
        // The statement parser pulls one top-level line and the run loop runs its code.
        parser->begin(reinterpret_cast<YYParse::LineSource>(callbacks[QalixSourceLine].function),
                      callbacks[QalixSourceLine].context, 0);
        parser->yyparse();
        if (notify) notifyPhase(nullptr, QalixPhaseCompiled);
        if (errorCode == 0) {
            runningCode = parser->code();
            run(0);
        }
    } else if (notify) {
        notifyPhase(nullptr, QalixPhaseCompiled);
    }
    evaluating = 0;
    if (out != nullptr) std::memcpy(out, &valueRecord, sizeof valueRecord);
    return errorCode;
}

int QalixProgram::script(const char* text, const char* title, int firstLine, int run) {
    if (evaluating) return refusedWhileRunning;
    resetForRun();
    resetStacks();
    if (printList != nullptr) printList->clear();
    evaluating = 1;
    std::string leading;
    if (globalTable != nullptr) globalTable->splitScriptFile(text, title, firstLine, &leading);
    if (run != 0 && !isBlankText(leading)) runFile(leading.c_str(), title, firstLine);
    evaluating = 0;
    return errorCode;
}
