// Calls chosen by name at run time: the feval built-in and the engine
// operation behind the module service that calls a function by name.
//
// Both find the name among the operators (a fixed table) or as the lexer
// finds names (compiling a function file when needed), check the argument and
// output counts against the kind of what they found, and then run the call
// words a compiled call of that kind would hold, from a short code array of
// their own. The caller's compiled code is never written: a feval inside a
// stored function, or a feval of feval, leaves every code word as it was, and
// the four words the compiler keeps after a feval call are stepped over.
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/CharacterCodes.h"
#include "engine/core/CodeWords.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/MachineContainr.h"
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"
#include "engine/core/YYParse.h"

using namespace CodeWords;

namespace {
constexpr int requestAll = 1000;
constexpr int textChars = 512;
constexpr int maxArguments = 50;
constexpr int maxOutputs = 50;
// The words a compiled feval call keeps after its own words.
constexpr int reservedWords = 4;
// Names are looked up by their first 50 characters, as the lexer keeps them.
constexpr size_t nameChars = 50;

struct OperatorRow {
    const char* name;
    int opcode;  // -1: negate or subtract by the operand count
    int results;
    int operands;  // -1: a variable count the row reads from its code
};

// The concatenations read their operand count from the word after them.
bool takesCountWord(int opcode) { return opcode == RowConcat || opcode == ColConcat; }

// The operators callable by name. Rows with no result or a variable operand
// count act on code words or the display list rather than on arguments.
constexpr OperatorRow operatorRows[] = {
    {"print", 3, 0, 1},      {"assign", 13, 0, 2},
    {".\\", 14, 1, 2},       {"++", 17, 0, 1},
    {"--", 18, 0, 1},        {"[]=", 16, 0, -1},
    {"[]", 19, 0, -1},       {"\\", 21, 1, 2},
    {"-", -1, 1, -1},        {"+", 24, 1, 2},
    {"*", 26, 1, 2},         {"/", 27, 1, 2},
    {"^", 28, 1, 2},         {"rowconcat", 29, 1, 2},
    {"colconcat", 30, 1, 2}, {">", 31, 1, 2},
    {">=", 32, 1, 2},        {"<", 33, 1, 2},
    {"<=", 34, 1, 2},        {"==", 35, 1, 2},
    {"~=", 36, 1, 2},        {"&", 37, 1, 2},
    {"|", 38, 1, 2},         {"~", 39, 1, 1},
    {"empty", 40, 0, 0},     {".*", 41, 1, 2},
    {"./", 42, 1, 2},        {".^", 43, 1, 2},
    {">>", 44, 1, 2},        {"<>", 45, 1, 2},
    {"!", 74, 0, 1},         {".'", 94, 1, 1},
    {"'", 94, 1, 1},         {"stepvector", 115, 1, -1},
};

const OperatorRow* findOperator(const std::string& name) {
    for (const OperatorRow& row : operatorRows)
        if (name == row.name) return &row;
    return nullptr;
}

// The characters of a string value in column order; false when there are more than limit.
bool textOf(const NumericArray* value, size_t limit, std::string& text) {
    text.clear();
    const int64_t n = int64_t(value->rows()) * value->cols();
    if (n > int64_t(limit)) return false;
    for (int64_t k = 0; k < n; ++k) {
        const double x = value->realAt(-1, int(k));
        text += characterOfCode(x);
    }
    return true;
}

// Runs words as a code array of their own on the engine's operand stack; the
// running code, counter and current line come back as they were.
void runWords(QalixProgram& e, const std::vector<int32_t>& words) {
    MachineContainr code;
    // The words name what the caller's code would name: its own variables or the workspace's.
    if (e.runningCode != nullptr) code.setNamesLocals(e.runningCode->namesLocals());
    int32_t k = 0;
    for (int32_t w : words)
        if (!code.put(k++, w)) {
            e.setErrorCode(errorOperationFailed);
            return;
        }
    if (!code.put(k, STOP)) {
        e.setErrorCode(errorOperationFailed);
        return;
    }
    const int savedCounter = e.programCounter;
    MachineContainr* savedCode = e.runningCode;
    const int savedLine = e.currentLine;
    e.runningCode = &code;
    e.runningWords = code.words();
    e.run(0);
    e.programCounter = savedCounter;
    e.runningCode = savedCode;
    e.runningWords = savedCode != nullptr ? savedCode->words() : nullptr;
    e.currentLine = savedLine;
}

}  // namespace

void QalixProgram::callNamed(const char* rawName, int nargs, int nargout) {
    const std::string name(rawName != nullptr ? rawName : "", rawName != nullptr ? strnlen(rawName, textChars) : 0);
    if (nargs < 0 || nargs > maxArguments || nargout < 0 || nargout > maxOutputs) {
        setErrorCode(errorArgumentCount);
        return;
    }
    if (const OperatorRow* row = findOperator(name)) {
        int opcode = row->opcode;
        bool countsFit = row->results == 1 && nargout <= 1 && nargs == row->operands;
        if (opcode < 0) {
            opcode = nargs == 1 ? int(Negate) : int(Sub);
            countsFit = nargout <= 1 && (nargs == 1 || nargs == 2);
        }
        if (!countsFit) {
            setErrorCode(errorArgumentCount);
            return;
        }
        if (takesCountWord(opcode))
            runWords(*this, {opcode, nargs});
        else
            runWords(*this, {opcode});
        return;
    }

    SymbolEntry* entry = nullptr;
    const std::string key = name.substr(0, nameChars);
    const YYParse::LookupResult found = parser != nullptr && globalTable != nullptr && !key.empty()
                                            ? parser->lookupName(key.c_str(), globalTable.get(), &entry)
                                            : YYParse::NotFound;
    if (errorCode != 0) return;
    if (found != YYParse::Found || entry == nullptr || entry->index <= 0 || entry->hasFlag(SymbolEntry::REMOVED)) {
        setErrorCode(errorOperationFailed);
        return;
    }
    callMeaning(entry, nargs, nargout);
}

void QalixProgram::callMeaning(SymbolEntry* entry, int nargs, int nargout) {
    StackQalix* stack = currentStack;
    const int base = stack->count() - nargs;
    const int32_t s = entry->index;
    std::vector<int32_t> words;
    switch (entry->kind) {
    case SymbolEntry::FUNCT:
        if (nargs == 1 && nargout <= 1) words = {Cmnd4, s};
        break;
    case SymbolEntry::MRFUNCT:
        words = {Cmnd4, s, nargout, nargs};
        break;
    case SymbolEntry::FNVARG:
        if (nargout <= 1) words = {Cmnd4, s, nargs};
        break;
    case SymbolEntry::FUNCTION_MPAR:
        words = {Call, s, nargout, nargs};
        break;
    case SymbolEntry::FUNCTION_1PAR:
        if (nargout <= 1) words = {Call, s, nargout, nargs};
        break;
    case SymbolEntry::FUNCTION_0PAR:
        if (nargout == 0) words = {Call, s, 0, nargs};
        break;
    default:
        noteCellName(entry);
        setErrorCode(errorInvalidOperand);
        return;
    }
    if (words.empty()) {
        setErrorCode(errorArgumentCount);
        return;
    }
    runWords(*this, words);
    // A call that gave nothing still leaves the one value a statement or expression takes.
    if (errorCode == 0 && nargout <= 1 && currentStack == stack && stack->count() <= base) {
        SymbolEntry* cell = newCell();
        if (cell == nullptr) {
            setErrorCode(errorOperationFailed);
            return;
        }
        stack->push(cell);
    }
}

void QalixProgram::opFeval(int) {
    int nargout = codeWord(-1);
    if (nargout >= requestAll) nargout -= requestAll;
    const int nargin = checkArgCount(1, maxArguments);
    // The compiler keeps four words after the call; they are stepped over, never written.
    const int resume = programCounter + reservedWords;
    if (errorCode != 0) return;
    SymbolEntry* nameCell = currentStack->peek(nargin);
    std::string name;
    if (nameCell == nullptr || !nameCell->holdsArray() || !nameCell->hasFlag(SymbolEntry::STRING) ||
        !textOf(nameCell->value.array, textChars, name)) {
        noteCellName(nameCell);
        setErrorCode(errorInvalidOperand);
        return;
    }
    // The name goes before the call: what remains on the stack are the call's own arguments.
    currentStack->removeAt(nargin);
    releaseCell(nameCell);
    callNamed(name.c_str(), nargin - 1, nargout);
    programCounter = resume;
}

void QalixProgram::callByName(const char* name, int* nargin, SymbolEntry** args, int nargout, SymbolEntry** outs) {
    const int nargs = nargin != nullptr ? *nargin : 0;
    if (nargs < 0 || nargs > maxArguments || nargout < 0 || nargout > maxOutputs || (nargs > 0 && args == nullptr)) {
        setErrorCode(errorArgumentCount);
        return;
    }
    StackQalix* stack = currentStack;
    if (stack == nullptr) return;
    const size_t printMark = printList != nullptr ? printList->size() : 0;
    const int depth = stack->count();
    const int operation = currentOperation;
    // The callee releases what it pops: it gets copies, the module keeps its cells.
    for (int k = 0; k < nargs; ++k) {
        SymbolEntry* copy = newCell();
        if (copy == nullptr) {
            setErrorCode(errorOperationFailed);
            break;
        }
        // Only values cross: a module's cell of any other kind reads as undefined.
        const SymbolEntry* arg = args[k];
        if (arg != nullptr && (arg->holdsArray() || arg->kind == SymbolEntry::EMPTY)) {
            copy->assignFrom(arg);
            copy->flags = arg->flags & SymbolEntry::STRING;
        }
        copy->index = 0;
        stack->push(copy);
    }
    if (errorCode == 0) callNamed(name, nargs, nargout);

    // Output 1 is on top; whatever lies above the starting depth goes, so the stack ends balanced.
    int k = 0;
    while (currentStack == stack && stack->count() > depth) {
        SymbolEntry* cell = stack->pop();
        if (errorCode == 0 && k < nargout && outs != nullptr && outs[k] != nullptr && cell != nullptr) {
            outs[k]->moveOrShare(cell, false);
        }
        ++k;
        releaseCell(cell);
    }
    if (printList != nullptr && printList->size() > printMark) printList->resize(printMark);
    if (errorCode == 0) currentOperation = operation;
}
