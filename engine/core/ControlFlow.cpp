// Control flow and calls: the block handlers (if, while, for), the call of a
// compiled user function in its own frame with its traceback line, scripts
// (Procedure File) and the statement-by-statement program-file runner, and
// keyboard mode. Blocks run their sub-blocks by calling the run loop again;
// a sub-block's control word tells what happened, and BREAK or RETURN is
// handed on by stepping the program counter back onto it.
#include <cstdio>
#include <cstring>
#include <string>
#include <typeinfo>

#include "common/NumoFile.h"

#include "engine/core/CallFrame.h"
#include "engine/core/CodeWords.h"
#include "engine/core/ComplexArray.h"
#include "engine/core/DoubleArray.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/ForLoop.h"
#include "engine/core/FrameStack.h"
#include "engine/core/FunctionFrame.h"
#include "engine/core/KeyboardFrame.h"
#include "engine/core/LineNumbers.h"
#include "engine/core/MachineContainr.h"
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/RelationManager.h"
#include "engine/core/RunLoopInline.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"
#include "engine/core/YPParse.h"
#include "engine/core/YYParse.h"
#include "platform/system/DirectoryListing.h"

using namespace CodeWords;

namespace {
constexpr int phaseCompiling = 1;
constexpr int phaseCompiled = 2;
constexpr int phaseLeaving = 6;
constexpr int phaseEntering = 7;

// Truth of a popped condition: 1 true, 0 false (EMPTY too), -1 an error was set.
int truthOf(QalixProgram* e, SymbolEntry* cell) {
    if (cell == nullptr) return -1;
    if ((cell->kind == SymbolEntry::DARRAY || cell->kind == SymbolEntry::CONSTANT) && cell->value.array != nullptr)
        return cell->value.array->anyZeroReal() == 0 ? 1 : 0;
    if (cell->kind == SymbolEntry::EMPTY) return 0;
    e->noteCellName(cell);
    e->setErrorCode(cell->kind == SymbolEntry::UNDEF ? errorUndefinedVariable : errorInvalidCondition);
    return -1;
}

bool isControlLink(int32_t word) { return word == 0 || (word & STOP) != 0; }

bool isBlankText(const std::string& text) { return text.find_first_not_of(" \t\r\n\x1a") == std::string::npos; }

void appendTrace(QalixProgram* e, const char* first, const char* later) {
    const char* lead = e->traceText.empty() ? (e->errorCode == errorAbort ? "Aborted in " : first) : later;
    e->traceText += lead;
    e->traceText.append(e->traceName, strnlen(e->traceName, sizeof e->traceName));
}

void appendTraceLine(QalixProgram* e) {
    char text[40];
    std::snprintf(text, sizeof text, "  Line %i\r\n", e->currentLine);
    e->traceText += text;
}

// The name (at most 50 characters) followed by ".m"; copied by hand, as every call does it.
void setTraceName(QalixProgram* e, const char* name) {
    static_assert(sizeof e->traceName >= QalixProgram::nameBytes - 1 + 3, "room for the name, \".m\" and the end");
    // Names are short: a plain loop beats the library call on every call of a function.
    size_t n = 0;
    while (n < size_t(QalixProgram::nameBytes - 1) && name[n] != 0) ++n;
    std::memcpy(e->traceName, name, n);
    std::memcpy(e->traceName + n, ".m", 3);
}

// The path of name.m on the search list (the current directory, then _NUMOPATH), or "".
std::string findScriptFile(SymbolTable* global, const std::string& name) {
    const std::string file = name + ".m";
    if (global != nullptr && global->directories() != nullptr)
        for (const std::string& dir : *global->directories())
            if (auto path = numora::findRealPath(dir, file)) return *path;
    if (auto path = numora::findRealPath("", file)) return *path;
    return {};
}

}  // namespace

// --- blocks ---

void QalixProgram::opIf(int) {
    const int header = programCounter - 1;
    MachineContainr* code = runningCode;
    const int after = codeWord(header + 4, code);
    int clause = header;
    for (;;) {
        run(clause + 5);
        if (errorCode != 0) break;
        SymbolEntry* condition = currentStack->pop();
        const int truth = truthOf(this, condition);
        releaseCell(condition);
        if (truth < 0) break;
        if (truth > 0) {
            const int end = run(codeWord(clause + 1, code));
            if (errorCode == 0 && (end == BREAKWORD || end == RETURNWORD)) {
                --programCounter;
                return;
            }
            break;
        }
        const int32_t link = codeWord(clause + 2, code);
        if (!isControlLink(link)) {
            clause = link;
            continue;
        }
        const int32_t elsePart = codeWord(header + 3, code);
        if (!isControlLink(elsePart)) {
            const int end = run(elsePart);
            if (errorCode == 0 && (end == BREAKWORD || end == RETURNWORD)) {
                --programCounter;
                return;
            }
        }
        break;
    }
    programCounter = after;
}

void QalixProgram::opWhile(int) {
    const int header = programCounter - 1;
    MachineContainr* code = runningCode;
    const int body = codeWord(header + 1, code);
    const int after = codeWord(header + 2, code);
    for (;;) {
        run(header + 3);
        if (errorCode != 0) break;
        SymbolEntry* condition = currentStack->pop();
        const int truth = truthOf(this, condition);
        releaseCell(condition);
        if (truth <= 0) break;
        const uint64_t yields = yieldCount;
        const int end = run(body);
        if (errorCode != 0 || end == BREAKWORD) break;
        if (end == RETURNWORD) {
            --programCounter;
            return;
        }
        yieldAfterPass(yields);
        if (errorCode != 0) break;
    }
    programCounter = after;
}

void QalixProgram::opFor(int) {
    const int header = programCounter - 1;
    if (codeWord(-1) == 0)
        forNone(header);
    else
        forColumns(header);
}

void QalixProgram::forNone(int header) { programCounter = codeWord(header + 4); }

void QalixProgram::forColumns(int header) {
    ForLoop loop{};
    if (!beginFor(header, loop)) return;
    while (startPass(loop)) {
        loop.yields = yieldCount;
        const int end = run(loop.body);
        if (errorCode != 0 || end == BREAKWORD) break;
        if (end == RETURNWORD) {
            endFor(loop);
            --programCounter;
            return;
        }
        yieldAfterPass(loop.yields);
        if (errorCode != 0) break;
    }
    endFor(loop);
    programCounter = loop.after;
}

bool QalixProgram::beginFor(int header, ForLoop& loop) {
    MachineContainr* code = runningCode;
    const int variableWord = codeWord(header + 2, code);
    loop.body = codeWord(header + 3, code);
    loop.after = codeWord(header + 4, code);
    // A range word whose result goes straight to the loop (the STOP ending the range code
    // follows it) leaves its steps here rather than making the row. A loop begun inside the
    // range code (in a called function) names its own place and gives the outer one back.
    const RangeSteps outer = rangeSteps;
    rangeSteps = RangeSteps{};
    if (codeWord(loop.body - 1, code) == STOP) {
        rangeSteps.code = code;
        rangeSteps.at = loop.body - 1;
    }
    run(header + 6);
    const RangeSteps steps = rangeSteps;
    rangeSteps = outer;
    if (errorCode != 0) {
        programCounter = loop.after;
        return false;
    }
    SymbolEntry* range = currentStack->pop();
    loop.range = range;
    loop.yields = yieldCount;
    SymbolEntry* variable = symbolCell(variableWord);
    loop.variable = variable;
    // Reads of the variable waiting under the loop keep their value: every pass stores it, and
    // what waits at the end of a pass is what waited when the loop began (each statement of the
    // body takes the operands it pushes), so the passes need not ask again.
    if (variable != nullptr) keepReadValues(variable);
    // The passes are fixed by the range as it was: a variable used as the range
    // is held through an alias of its own, so the body may reassign or change it.
    if (range != nullptr && range->hasFlag(SymbolEntry::HELD) && range->holdsArray()) {
        loop.held = newCell();
        if (loop.held != nullptr) loop.held->moveOrShare(range, true);
    }
    SymbolEntry* source = loop.held != nullptr ? loop.held : range;
    bool passes = false;
    if (range == nullptr) {
    } else if (variable == nullptr) {
        setErrorCode(errorInvalidOperand);
    } else if (range->kind == SymbolEntry::UNDEF) {
        noteCellName(range);
        setErrorCode(errorUndefinedVariable);
    } else if (range->kind == SymbolEntry::EMPTY && steps.cell == range) {
        loop.rows = 1;
        loop.cols = steps.count;
        loop.columnDoubles = 1;
        loop.stepped = true;
        loop.start = steps.start;
        loop.step = steps.step;
        passes = true;
    } else if (range->kind == SymbolEntry::EMPTY) {
    } else if (!source->holdsArray()) {
        noteCellName(range);
        setErrorCode(errorInvalidOperand);
    } else {
        const NumericArray* values = source->value.array;
        loop.rows = values->rows();
        loop.cols = values->cols();
        loop.complex = values->isComplex() != 0;
        loop.columnDoubles = size_t(loop.rows) * (loop.complex ? 2 : 1);
        // The range's storage stays put: nothing the body does can reach the held range's array.
        loop.columns = values->data();
        passes = true;
    }
    if (!passes) {
        endFor(loop);
        programCounter = loop.after;
    }
    return passes;
}

bool QalixProgram::startPass(ForLoop& loop) {
    if (!takeColumn(loop)) return false;
    // Each pass stores the loop variable as an assignment does: when it has a relation or
    // relations read it, its own relation goes and the relations reading it follow.
    if (relationsLive && relations != nullptr && relations->levelOf(loop.variable->index) >= 0)
        variableStored(loop.variable);
    return errorCode.load(std::memory_order_relaxed) == 0;
}

bool QalixProgram::takeColumn(ForLoop& loop) {
    if (loop.next >= loop.cols) return false;
    if (startPassInPlace(loop)) return true;
    const int j = loop.next++;
    SymbolEntry* variable = loop.variable;
    const int rows = loop.rows;
    NumericArray* target = variable->kind == SymbolEntry::DARRAY ? variable->value.array : nullptr;
    if (target != nullptr && (target->isComplex() != 0) == loop.complex && target->rows() == rows &&
        target->cols() == 1) {
        variable->detach();
        target = variable->value.array;
    } else {
        variable->releaseValue();
        target = loop.complex ? static_cast<NumericArray*>(newComplexMatrix(rows, 1))
                              : static_cast<NumericArray*>(newRealMatrix(rows, 1));
        variable->value.array = target;
        variable->kind = SymbolEntry::DARRAY;
        if (target == nullptr) {
            variable->kind = SymbolEntry::EMPTY;
            setErrorCode(errorInvalidOperand);
            return false;
        }
    }
    showing(variable);
    variable->flags &= ~uint32_t(SymbolEntry::UNASSIGNED | SymbolEntry::REMOVED);
    if (loop.stepped)
        target->data()[0] = double(j) * loop.step + loop.start;
    else
        std::memcpy(target->data(), loop.columns + loop.columnDoubles * size_t(j), loop.columnDoubles * sizeof(double));
    return true;
}

bool QalixProgram::takeRangeSteps(const SymbolEntry* result, double start, double step, int count) {
    if (result == nullptr || count < 1 || runningCode == nullptr || runningCode != rangeSteps.code ||
        programCounter != rangeSteps.at || errorCode != 0)
        return false;
    rangeSteps.cell = result;
    rangeSteps.start = start;
    rangeSteps.step = step;
    rangeSteps.count = count;
    // Taken once: a later run of this code (a recursive call) names its place anew.
    rangeSteps.code = nullptr;
    return true;
}

void QalixProgram::endFor(ForLoop& loop) {
    releaseCell(loop.range);
    if (loop.held != nullptr) freeCellValue(loop.held);
    loop.range = nullptr;
    loop.held = nullptr;
}

// --- calls ---

void QalixProgram::opCall(int) {
    char savedTrace[sizeof traceName];
    CallFrame* frame = beginCall(savedTrace);
    if (frame == nullptr) return;
    if (callDepth <= FrameStack::capacity)
        run(0);
    else
        setErrorCode(errorStackTooDeep);
    finishCall(frame, savedTrace);
}

CallFrame* QalixProgram::beginCall(char* savedTrace) {
    int symbolWord = nextCodeWord();
    SymbolEntry* callee = symbolCell(symbolWord);
    if (callee == nullptr) {
        setErrorCode(errorInvalidOperand);
        return nullptr;
    }
    // A name compiled as a variable (its meaning unknown then), or a function whose name a
    // variable may take now, removed since or not: what the name means is settled here, as
    // the call runs. (A callee removed since, by clear, a compile or a host's store over its
    // name, whose name means no variable, goes on below as definitionNow decides.)
    if (SymbolEntry::isVariableKind(callee->kind)) {
        const int nargout = nextCodeWord();
        callName(callee, nargout, nextCodeWord());
        return nullptr;
    }
    if ((callee->flags & shadowMask()) != 0) {
        if (SymbolEntry* variable = variableInPlaceOf(callee)) {
            const int nargout = nextCodeWord();
            readCalledVariable(variable, nargout, nextCodeWord());
            return nullptr;
        }
    }
    if (callee->hasFlag(SymbolEntry::REMOVED) && symbolWord >= 0 && !callee->hasFlag(SymbolEntry::MODULE_FUNCTION) &&
        SymbolEntry::isCompiledFunctionKind(callee->kind)) {
        callee = definitionNow(callee, symbolWord);
        if (callee == nullptr) return nullptr;
        // The kept code names the definition found from now on: its next runs find it at once,
        // and the entry's removal, should it come, sends them here again.
        if (callee->index != symbolWord && callee->index >= 0 && runningCode != nullptr)
            runningCode->rebindOperand(programCounter - 1, callee->index);
        symbolWord = callee->index;
    }
    if (callee->isUncompiledFunction() && symbolWord >= 0 && parser != nullptr) {
        const std::string* key = globalTable->keyAt(symbolWord);
        std::string name = key != nullptr ? *key : std::string();
        SymbolEntry* compiled = nullptr;
        parser->loadFunctionFile(name.c_str(), &compiled);
        if (errorCode != 0) return nullptr;
        callee = globalTable->entryAt(symbolWord);
        if (callee == nullptr) return nullptr;
    }
    const int nargout = nextCodeWord();
    const int nargin = nextCodeWord();
    if (callee->hasFlag(SymbolEntry::MODULE_FUNCTION)) {
        if (argumentsOnStack(nargin)) callModuleFunction(callee, nargout, nargin, nullptr);
        return nullptr;
    }
    if (callee->kind < SymbolEntry::FUNCTION_MPAR || callee->kind > SymbolEntry::FUNCTION_0PAR ||
        callee->value.function == nullptr) {
        noteCellName(callee);
        setErrorCode(errorInvalidOperand);
        return nullptr;
    }
    return enterBody(callee, symbolWord, nargout, nargin, savedTrace);
}

SymbolEntry* QalixProgram::definitionNow(SymbolEntry* removed, int symbolWord) {
    // Code kept from before (a relation's, a compiled function's) names a function that clear
    // or a compile removed since: the call goes to the function the name names now, loaded
    // from its file if need be, as the same call compiled now would. A name that a store
    // made a variable meanwhile (a host's, during the statement) leaves the call as it was
    // compiled.
    const std::string* key = globalTable->keyAt(symbolWord);
    if (key == nullptr || key->empty()) return removed;
    const std::string name = *key;
    SymbolEntry* now = globalTable->find(name.c_str(), 0);
    if (now != nullptr && !SymbolEntry::isCompiledFunctionKind(now->kind)) return removed;
    if ((now == nullptr || now->isUncompiledFunction()) && parser != nullptr) {
        SymbolEntry* loaded = nullptr;
        parser->loadFunctionFile(name.c_str(), &loaded);
        if (errorCode != 0) return nullptr;
        now = globalTable->find(name.c_str(), 0);
    }
    if (now == nullptr || now == removed || !SymbolEntry::isCompiledFunctionKind(now->kind) ||
        (!now->hasFlag(SymbolEntry::MODULE_FUNCTION) && now->value.function == nullptr)) {
        noteCellName(removed);
        setErrorCode(errorUndefinedVariableOrFunction);
        return nullptr;
    }
    return now;
}

bool QalixProgram::argumentsOnStack(int nargin) {
    // A count the operand stack does not hold (damaged code) fails at once.
    if (nargin <= (currentStack != nullptr ? currentStack->count() : 0)) return true;
    setErrorCode(errorInternalStack);
    return false;
}

CallFrame* QalixProgram::enterBody(SymbolEntry* callee, int symbolWord, int nargout, int nargin, char* savedTrace) {
    if (!argumentsOnStack(nargin)) return nullptr;

    CallFrame* frame = frameStack != nullptr ? frameStack->pushCall(callee, nargin, nargout) : nullptr;
    if (frame == nullptr) {
        if (frameStack == nullptr) setErrorCode(errorStackTooDeep);
        return nullptr;
    }
    if (errorCode != 0) {
        frameStack->pop();
        return nullptr;
    }
    FunctionFrame* function = frame->function();
    copyTraceName(savedTrace, traceName);
    static_assert(sizeof traceName == sizeof function->traceName, "the callee's trace name fills the engine's");
    copyTraceName(traceName, function->traceName);
    using Notice = CallFrame::Notice;
    const Notice notice = !(statementNotify != 0 && callee->hasFlag(SymbolEntry::DEBUGGABLE)) ? Notice::None
                          : stepMode != 0                                                     ? Notice::Told
                                                                                              : Notice::Untold;
    const int entryLine = callee->source ? LineNumbers::advanced(callee->source->firstLine) : 1;
    frame->noteEntry(notice, symbolWord, entryLine, callee->source != nullptr);
    // The entry notice comes while the current line is still the caller's: a debugging host
    // asks for it there to know where the call happened.
    if (notice == Notice::Told) notifyPhase(function->name, phaseEntering);
    currentLine = entryLine;
    if (notice == Notice::Told) tellEntryLine(*frame, true);
    return frame;
}

void QalixProgram::tellEntryLine(const CallFrame& frame, bool atEntry) {
    const int symbolWord = frame.entryWord();
    const std::string* path = symbolWord >= 0 ? globalTable->sourceFileAt(symbolWord) : nullptr;
    if (path == nullptr || path->empty()) {
        if (frame.sourced()) notifyDebugLine(nullptr, currentLine);
    } else if (globalTable->isIndexedPath(path->c_str())) {
        notifyDebugLine(path->c_str(), currentLine);
    } else if (frame.sourced()) {
        notifyDebugLine(nullptr, currentLine);
    } else {
        NumoFile probe;
        probe.setName(path->c_str());
        probe.setMode("rb");
        if (probe.openRegular() != nullptr) {
            probe.close();
            notifyDebugLine(path->c_str(), currentLine);
        } else if (atEntry) {
            stepMode = 0;
        }
    }
}

void QalixProgram::tellOpenCalls() {
    if (tellingCalls || frameStack == nullptr || statementNotify == 0) return;
    tellingCalls = true;
    const int running = currentLine;
    for (int k = 0; k < frameStack->count(); ++k) {
        ExecFrame* f = frameStack->at(k);
        if (f == nullptr || f->type() != ExecFrame::CALL_FRAME) continue;
        auto* call = static_cast<CallFrame*>(f);
        if (call->notice() != CallFrame::Notice::Untold || call->function() == nullptr) continue;
        call->markTold();
        currentLine = call->savedLine();
        notifyPhase(call->function()->name, phaseEntering);
        currentLine = call->entryLine();
        tellEntryLine(*call, false);
    }
    currentLine = running;
    tellingCalls = false;
}

void QalixProgram::notifyStopped() {
    tellOpenCalls();
    notifyPhase(nullptr, QalixPhaseStoppedOnError);
}

void QalixProgram::finishCall(CallFrame* frame, const char* savedTrace) {
    if (errorCode == 0) {
        frame->returnOutputs();
        copyTraceName(traceName, savedTrace);
    } else {
        // The traceback line names the line of the callee that failed.

        appendTrace(this, "Error in ", "called by ");
        copyTraceName(traceName, savedTrace);
        appendTraceLine(this);
    }
    if (frame->told()) notifyPhase(frame->function()->name, phaseLeaving);
    frameStack->pop();
}

// --- scripts ---

void QalixProgram::opProcedureFile(int argument) {
    std::string name;
    int position = -1;
    if (argument == -1) {
        name = "restart";
    } else {
        const int w = codeWord(-1);
        SymbolTable* table = w >= 0 ? globalTable.get() : currentTable;
        const std::string* key = table != nullptr ? table->keyAt(w >= 0 ? w : -1 - w) : nullptr;
        if (key != nullptr) name = *key;
        if (w >= 0) position = w;
    }
    if (name.empty()) {
        setErrorCode(errorInternal);
        return;
    }
    // The file is opened under the whole name it was found by.
    std::string path;
    if (position >= 0)
        if (const std::string* recorded = globalTable->sourceFileAt(position)) path = *recorded;
    if (path.empty()) path = findScriptFile(globalTable.get(), name);
    NumoFile file;
    std::string text;
    bool opened = false;
    if (!path.empty()) {
        file.setName(path.c_str());
        file.setMode("rb");
        if (file.openRegular() != nullptr) {
            opened = true;
            char buf[4096];
            for (int n; (n = file.read(buf, int(sizeof buf))) > 0;) text.append(buf, size_t(n));
            file.close();
        }
    }
    if (!opened) {
        if (argument >= 0) {
            std::string line = "Failed to open " + name + ".m\n";
            printText(line.c_str(), 1);
            std::snprintf(errorName, sizeof errorName, "%s", name.c_str());
            setDetail(name.c_str());
            setErrorCode(errorOpenFile);
        }
        return;
    }
    // A script that runs itself would otherwise recurse until the C++ stack is gone.
    if (!enterNesting()) return;

    const int savedCounter = programCounter;
    MachineContainr* savedCode = runningCode;
    StackQalix* savedStack = currentStack;
    SymbolTable* savedTable = currentTable;
    const int savedLine = currentLine;
    char savedTrace[sizeof traceName];
    copyTraceName(savedTrace, traceName);
    setTraceName(this, name.c_str());
    currentLine = 1;

    std::string leading;
    globalTable->splitScriptFile(text.c_str(), path.c_str(), 0, &leading);
    if (!isBlankText(leading)) runFile(leading.c_str(), path.c_str(), 0);

    if (errorCode == 0) {
        copyTraceName(traceName, savedTrace);
    } else {
        appendTrace(this, "Error in ", "Called by ");
        copyTraceName(traceName, savedTrace);
        appendTraceLine(this);
    }
    leaveNesting();
    programCounter = savedCounter;
    runningCode = savedCode;
    runningWords = savedCode != nullptr ? savedCode->words() : nullptr;
    currentStack = savedStack;
    currentTable = savedTable;
    currentLine = savedLine;
}

void QalixProgram::runFile(const char* text, const char* name, int firstLine) {
    // The file's code dies with its parser below: the code that ran before comes back, so
    // nothing (a later keyboard session above all) is left pointing into freed words.
    const int savedCounter = programCounter;
    MachineContainr* savedCode = runningCode;
    auto* file = new YPParse(this, text, 0);
    file->setTitle(name != nullptr ? name : "");
    file->open(0, firstLine);
    if (statementNotify != 0) notifyPhase(name, phaseEntering);
    for (;;) {
        file->resetStatement();
        if (stepMode != 0) notifyPhase(nullptr, phaseCompiling);
        file->yyparse();
        if (stepMode != 0) notifyPhase(nullptr, phaseCompiled);
        if (statementNotify != 0) notifyDebugLine(nullptr, file->currentLineNumber);
        // Also on a compile error, so the caller's traceback names the failing line.
        currentLine = file->currentLineNumber;
        int end = STOP;
        if (errorCode == 0) {
            runningCode = file->code();
            runningWords = runningCode->words();
            end = run(0);
        }
        if (file->atEnd() || errorCode != 0 || end == RETURNWORD) break;
    }
    if (statementNotify != 0) notifyPhase(name, phaseLeaving);
    programCounter = savedCounter;
    runningCode = savedCode;
    runningWords = savedCode != nullptr ? savedCode->words() : nullptr;
    delete file;
}

int QalixProgram::runCodeInPlace(MachineContainr* code) {
    const int savedCounter = programCounter;
    MachineContainr* savedCode = runningCode;
    const int savedStep = stepMode;
    // A run of its own: its names mean what they mean as it begins.
    const uint64_t savedRun = codeRun;
    codeRun = ++codeRuns;
    stepMode = 0;
    runningCode = code;
    runningWords = code != nullptr ? code->words() : nullptr;
    run(0);
    programCounter = savedCounter;
    runningCode = savedCode;
    runningWords = savedCode != nullptr ? savedCode->words() : nullptr;
    stepMode = savedStep;
    codeRun = savedRun;
    return 0;
}

bool QalixProgram::enterNesting() {
    if (callDepth >= FrameStack::capacity) {
        setErrorCode(errorStackTooDeep);
        return false;
    }
    ++callDepth;
    return true;
}

void QalixProgram::leaveNesting() {
    if (callDepth > 0) --callDepth;
}

// --- small handlers ---

void QalixProgram::opKeyboard(int argument) {
    if (argument == 0) releaseCell(currentStack->pop());
    if (frameStack == nullptr) return;
    KeyboardFrame* frame = frameStack->pushKeyboard();
    if (frame == nullptr) return;
    if (errorCode != 0) {
        frameStack->pop();
        return;
    }
    for (;;) {
        if (frame->parseLine() && errorCode == 0) run(0);
        if (frame->isDone()) break;
    }
    frameStack->pop();
}
