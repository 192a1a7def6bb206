// The run loop: executes code words through the opcode table, one table
// lookup and one indirect call per opcode. Blocks run by calling the loop
// again, so a control word (STOP, BREAK, RETURN) travels to the level that
// consumes it. Words read from code are never trusted to index the table:
// numbers without a row are refused, as are symbol words outside their table.
//
// The handful of words every scalar statement is made of (variable, constant,
// arithmetic, assignment, display pop, the inert relation words) run inline
// in their common case, without the indirect call. Which rows may do so is
// read from the table itself when the engine is made, so a row given another
// handler simply loses its inline form.
//
// Inline words do not touch the operand stack: the operands they push wait in
// a short list of pending operands, a variable as its cell and a real scalar
// result as a bare double (with the string flag it would carry). Arithmetic on
// two pending scalars makes no cell at all. Before any handler runs, at the
// end of a block and on an error, the pending operands are settled onto the
// operand stack as the words would have left them, so handlers never see the
// difference.
#include <algorithm>
#include <cstring>

#include "engine/core/CodeWords.h"
#include "engine/core/MachineContainr.h"
#include "engine/core/NumericArray.h"
#include "engine/core/OpcodeTable.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/RunLoopInline.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"

using namespace CodeWords;

namespace {
// The inline forms of the run loop; arithmetic adds the element-wise argument (0-5).
enum InlineWord : uint8_t {
    CallHandler = 0,
    PushVariable,
    StepOverOperand,
    PushRealConstant,
    AssignValue,
    DisplayPop,
    ScalarArithmetic = 8,  // to 13
    NotARow = 14,          // control words and numbers without a row
};

constexpr int errorInvalidOperand = 2;
constexpr int errorOperationFailed = 3;
constexpr int errorCallWithoutArguments = 19;
constexpr int errorMethodNumber = 26;
constexpr int phaseStoppedOnError = 3;
// An operand an inline word has pushed but the operand stack does not hold yet:
// a cell, or (cell null) a real 1 x 1 temporary not yet made.
struct Pending {
    SymbolEntry* cell;
    double value;
    uint32_t stringFlag;
};
constexpr int pendingLimit = 8;

// The real scalar a pending operand stands for, when arithmetic may read it
// without touching its cell: a bare scalar, or a held cell (never changed or
// released by arithmetic) holding a real 1 x 1 array.
[[gnu::always_inline]] inline bool pendingScalar(const Pending& p, double& x, uint32_t& stringFlag) {
    if (p.cell == nullptr) {
        x = p.value;
        stringFlag = p.stringFlag;
        return true;
    }
    if (!p.cell->hasFlag(SymbolEntry::HELD)) return false;
    const double* e = runloop::realScalarOf(p.cell);
    if (e == nullptr) return false;
    x = *e;
    stringFlag = p.cell->flags & SymbolEntry::STRING;
    return true;
}
}  // namespace

int QalixProgram::codeWord(int index, const MachineContainr* container) {
    const MachineContainr* code = container != nullptr ? container : runningCode;
    if (index == -1) index = programCounter++;
    if (code == nullptr) return STOP;
    // Reading past the code gives STOP, so a truncated block ends instead of running on.
    if (index < 0 || index >= code->capacity()) return STOP;
    return code->words()[index];
}

SymbolEntry* QalixProgram::nextOperandCell() {
    return nextCell();
}

void QalixProgram::dispatchOpcode(int op) {
    if (op < 0 || op >= opcodeCount || opcodeTable == nullptr) {
        setErrorCode(errorMethodNumber);
        return;
    }
    const OpcodeEntry& row = opcodeTable[op];
    if (row.name != nullptr && row.name[0] != 0) currentOperation = op;
    (this->*row.handler)(row.argument);
}

void QalixProgram::classifyInlineWords() {
    static_assert(sizeof inlineWords == 256 && OpcodeTable::count <= 256, "a form for every row");
    std::memset(inlineWords, NotARow, sizeof inlineWords);
    const int n = opcodeTable != nullptr ? std::min(opcodeCount, int(sizeof inlineWords)) : 0;
    for (int op = 0; op < n; ++op) {
        const OpcodeEntry& row = opcodeTable[op];
        const int a = row.argument;
        uint8_t form = CallHandler;
        if (row.handler == &QalixProgram::opVarpush)
            form = PushVariable;
        else if (row.handler == &QalixProgram::opRelations)
            form = StepOverOperand;  // they read their operand word and do nothing else yet
        else if (row.handler == &QalixProgram::opConstant && a == 0)
            form = PushRealConstant;
        else if (row.handler == &QalixProgram::opAssign && a == 0)
            form = AssignValue;
        else if (row.handler == &QalixProgram::opDpop && a == 0)
            form = DisplayPop;
        else if (row.handler == &QalixProgram::opElementwise && a >= 0 && a <= 5)
            form = uint8_t(ScalarArithmetic + a);
        else if (row.handler == &QalixProgram::opMatrixProduct)
            form = ScalarArithmetic + 2;
        else if (row.handler == &QalixProgram::opMatrixDivision)
            form = ScalarArithmetic + 3;
        else if (row.handler == &QalixProgram::opMatrixSolution)
            form = ScalarArithmetic + 4;
        else if (row.handler == &QalixProgram::opMatrixPower)
            form = ScalarArithmetic + 5;
        inlineWords[op] = form;
    }
}

int QalixProgram::run(int start) {
    const OpcodeEntry* table = opcodeTable;
    int pc = start;
    Pending pending[pendingLimit];
    int depth = 0;
    // Puts the pending operands on the operand stack, oldest first. On an error the scalars
    // are dropped: the stack is about to be cleared, which would release them anyway.
    auto settle = [&](bool dropScalars) {
        for (int k = 0; k < depth; ++k) {
            const Pending& p = pending[k];
            if (p.cell != nullptr) {
                currentStack->push(p.cell);
            } else if (!dropScalars) {
                SymbolEntry* cell = newScalarTemporary(p.value);
                if (cell == nullptr) {
                    setErrorCode(errorOperationFailed);
                    continue;
                }
                cell->flags |= p.stringFlag;
                currentStack->push(cell);
            }
        }
        depth = 0;
    };
    for (;;) {
        // The inline words keep the counter and the word array in registers. A handler may
        // switch the running code (calls restore theirs) or grow it (feval patches), which
        // moves the word array, so both are read again after every handler.
        const MachineContainr* code = runningCode;
        const int32_t* words = code != nullptr ? code->words() : nullptr;
        const uint32_t size = code != nullptr ? uint32_t(code->capacity()) : 0;
        // Reading past the code gives STOP, so a truncated block ends instead of running on.
        auto next = [&]() __attribute__((always_inline)) -> int32_t {
            const int32_t w = uint32_t(pc) < size ? words[pc] : STOP;
            ++pc;
            return w;
        };
        // The form of the word at pc, without reading it.
        auto formAt = [&](int at) __attribute__((always_inline)) -> uint8_t {
            const int32_t w = uint32_t(at) < size ? words[at] : STOP;
            return uint32_t(w) < sizeof inlineWords ? inlineWords[w] : uint8_t(NotARow);
        };
        for (;;) {
            const int32_t op = next();
            // Every row is named, so the row run is the current operation (its name is read
            // only when an error text is built); a word without a row leaves it as it was.
            const uint8_t form = uint32_t(op) < sizeof inlineWords ? inlineWords[op] : uint8_t(NotARow);
            bool done = true;
            switch (form) {
            case PushVariable: {
                currentOperation = op;
                const int32_t w = next();
                SymbolTable* symbols = w >= 0 ? globalTable : currentTable;
                SymbolEntry* cell = symbols != nullptr ? symbols->entryAt(w >= 0 ? w : -1 - w) : nullptr;
                if (cell == nullptr) [[unlikely]] {
                    setErrorCode(errorInvalidOperand);
                    goto stopped;
                }
                if (depth == pendingLimit) [[unlikely]] {
                    settle(false);
                    if (errorCode.load(std::memory_order_relaxed) != 0) goto stopped;
                }
                pending[depth++].cell = cell;
                break;
            }
            case StepOverOperand:
                currentOperation = op;
                ++pc;
                break;
            case PushRealConstant:
                currentOperation = op;
                if (words != nullptr && int64_t(pc) + 2 <= int64_t(size)) {
                    const uint64_t bits = uint64_t(uint32_t(words[pc])) | (uint64_t(uint32_t(words[pc + 1])) << 32);
                    double x;
                    std::memcpy(&x, &bits, sizeof x);
                    pc += 2;
                    if (depth == pendingLimit) [[unlikely]] {
                        settle(false);
                        if (errorCode.load(std::memory_order_relaxed) != 0) goto stopped;
                    }
                    pending[depth++] = Pending{nullptr, x, 0};
                } else {
                    done = false;
                }
                break;
            case ScalarArithmetic + 0:
            case ScalarArithmetic + 1:
            case ScalarArithmetic + 2:
            case ScalarArithmetic + 3:
            case ScalarArithmetic + 4:
            case ScalarArithmetic + 5: {
                currentOperation = op;
                double x, y, z;
                uint32_t fx, fy;
                if (depth >= 2 && pendingScalar(pending[depth - 2], x, fx) && pendingScalar(pending[depth - 1], y, fy) &&
                    runloop::scalarElementwise(form - ScalarArithmetic, x, y, z)) {
                    --depth;
                    pending[depth - 1] = Pending{nullptr, z, fx | fy};
                } else {
                    settle(false);
                    done = errorCode.load(std::memory_order_relaxed) == 0 && scalarArithmetic(form - ScalarArithmetic);
                    if (errorCode.load(std::memory_order_relaxed) != 0) goto stopped;
                }
                break;
            }
            case AssignValue:
                currentOperation = op;
                done = false;
                if (depth >= 2 && pending[depth - 2].cell == nullptr && pending[depth - 1].cell != nullptr) {
                    // A pending scalar into a variable holding a real scalar of its own, as
                    // assignRealScalar does it for a temporary cell.
                    SymbolEntry* target = pending[depth - 1].cell;
                    if (double* to = runloop::soleRealScalar(target)) {
                        const Pending& value = pending[depth - 2];
                        depth -= 2;
                        *to = value.value;
                        target->kind = SymbolEntry::DARRAY;
                        target->flags = (target->flags & ~uint32_t(SymbolEntry::STRING | SymbolEntry::UNASSIGNED |
                                                                   SymbolEntry::REMOVED)) |
                                        value.stringFlag;
                        // A temporary's index is 0.
                        if (!target->hasFlag(SymbolEntry::HELD)) target->index = 0;
                        if (target->hasFlag(SymbolEntry::RESCANS_PATH) && globalTable != nullptr) [[unlikely]] {
                            globalTable->scanPath(nullptr);
                            if (errorCode.load(std::memory_order_relaxed) != 0) goto stopped;
                        }
                        done = true;
                        if (printList == nullptr) break;
                        // The statement's usual end follows: the display pop, which would find
                        // this variable queued alone, and the relation word. Both run here.
                        if (printList->empty() && formAt(pc) == DisplayPop &&
                            errorCode.load(std::memory_order_relaxed) == 0 && recordVariable(target)) {
                            currentOperation = words[pc++];
                            if (formAt(pc) == StepOverOperand) {
                                currentOperation = words[pc];
                                pc += 2;
                            }
                            break;
                        }
                        printList->push_back(target);
                    }
                }
                if (!done) {
                    settle(false);
                    done = errorCode.load(std::memory_order_relaxed) == 0 && assignRealScalar(0);
                    if (errorCode.load(std::memory_order_relaxed) != 0) goto stopped;
                }
                break;
            case DisplayPop:
                currentOperation = op;
                // The display pop reads the print list, never the operand stack.
                if (!recordQueuedVariable()) fillValueRecord(0);
                break;
            case NotARow:
                programCounter = pc;
                settle(false);
                if (isControlWord(op) && errorCode.load(std::memory_order_relaxed) == 0) return op;
                if (!isControlWord(op)) setErrorCode(errorMethodNumber);
                goto stopped;
            case CallHandler:
            case 6:
            case 7:
                currentOperation = op;
                done = false;
                break;
            default:
                // classifyInlineWords gives no other form.
                __builtin_unreachable();
            }
            if (!done) {
                // The row's handler, with the operand stack as the words before it left it.
                programCounter = pc;
                settle(false);
                if (errorCode.load(std::memory_order_relaxed) == 0) {
                    (this->*table[op].handler)(table[op].argument);
                    pc = programCounter;
                }
                break;
            }
            // Inline words set no error on their common paths (their rare ones stop at once); an
            // abort from another thread is seen at the next handler or the end of the block.
        }
        if (errorCode.load(std::memory_order_relaxed) != 0) [[unlikely]] {
        stopped:
            programCounter = pc;
            settle(true);
            notifyPhase(nullptr, phaseStoppedOnError);
            if (currentStack != nullptr) currentStack->clear();
            return STOP;
        }
    }
}

int QalixProgram::commandWord(const NumericArray* value, int start, int end, char* buf, int limit) {
    auto at = [value](int k) { return int(value->realAt(-1, k)); };
    int k = start;
    while (k < end && (at(k) == ' ' || at(k) == '\t' || at(k) == 0)) ++k;
    int n = 0;
    while (k < end) {
        int c = at(k);
        if (c == ' ' || c == '\t' || c == 0) break;
        if (n < limit + 1) buf[n++] = char(c);
        ++k;
    }
    buf[n] = 0;
    return k;
}

void QalixProgram::opCommand(int argument) {
    if (argument == -1) {
        setErrorCode(errorCallWithoutArguments);
        detailText[0] = 0;
        return;
    }
    SymbolEntry* command = nextOperandCell();
    if (command == nullptr) return;
    intptr_t n = command->value.word;
    if (n < 0 || n > INT32_MAX || (n & controlMask) != 0) {
        currentOperation = int(n);
        setErrorCode(errorMethodNumber);
        return;
    }
    dispatchOpcode(int(n));
}
