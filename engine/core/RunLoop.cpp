// The run loop: executes code words through the opcode table, one table
// lookup and one indirect call per opcode. Blocks run by calling the loop
// again, so a control word (STOP, BREAK, RETURN) travels to the level that
// consumes it. Words read from code are never trusted to index the table:
// numbers without a row are refused, as are symbol words outside their table.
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
constexpr int errorCallWithoutArguments = 19;
constexpr int errorMethodNumber = 26;
constexpr int phaseStoppedOnError = 3;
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

int QalixProgram::run(int start) {
    programCounter = start;
    const OpcodeEntry* table = opcodeTable;
    // Every row is named, so the row run is the current operation; its name is read only when
    // an error text is built. Control words and numbers without a row fail the one unsigned test.
    const uint32_t rows = table != nullptr ? uint32_t(opcodeCount) : 0;
    for (;;) {
        // The running code is read anew for every word: a handler may switch it (calls restore
        // theirs) or grow it (feval patches), which moves the word array.
        const int32_t op = nextCodeWord();
        if (uint32_t(op) < rows) [[likely]] {
            const OpcodeEntry& row = table[op];
            currentOperation = op;
            if (op == Varpush) {
                // The most frequent word of all: opVarpush without the call.
                if (SymbolEntry* cell = nextCell()) currentStack->push(cell);
            } else if ((uint32_t(op - RelationPropagate) & ~2u) == 0 && row.handler == &QalixProgram::opRelations) {
                // Every assignment carries a relation removal and propagation; while their rows
                // do nothing but read the operand word, the loop steps over it without the call.
                ++programCounter;
            } else {
                (this->*row.handler)(row.argument);
            }
        } else if (isControlWord(op)) {
            return op;
        } else {
            setErrorCode(errorMethodNumber);
        }
        if (errorCode.load(std::memory_order_relaxed) != 0) [[unlikely]] {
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
