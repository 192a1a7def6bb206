#include "engine/core/YYParse.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "engine/core/CodeWords.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/MachineContainr.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"

using namespace CodeWords;

const VClass YYParse::classInfo("YYParse", vclassFactory<YYParse>(), sizeof(YYParse), {&VObject::classInfo});

namespace {

// Names of tokens 257..320 as error messages show them.
const char* const tokenNames[] = {
    "NUMBER",
    "a variable",
    "VARLP",
    "CONSTANT",
    "function name or arguments",
    "STRING",
    "IF",
    "ELSE",
    "WHILE",
    "FOR",
    "END",
    "BREAK",
    "UNDEF",
    "DARRAY",
    "CMND",
    "CMND_FILE",
    "FUNCT",
    "function with multiple return parameters",
    "OPFUNCT",
    "ZERO",
    "CMPLX",
    "CARRAY",
    "FNVARG",
    "FUNCTION_MPAR",
    "FUNCTION_1PAR",
    "FUNCTION_0PAR",
    "UNDEF_FUNCTION",
    "RETURN",
    "FUNC",
    "PROCNAME",
    "ARG_IN",
    "ARG_OUT",
    "CLOCK",
    "EMPTY",
    "PARAMETERS",
    "ELSEIF",
    "ADDEQ",
    "SUBEQ",
    "MULEQ",
    "DIVEQ",
    "REL",
    "PIPE",
    "SHFT",
    "ROT",
    "OR",
    "AND",
    "GT",
    "GE",
    "LT",
    "LE",
    "EQ",
    "NE",
    "MLTP2",
    "POW2",
    "TR",
    "CONJTR",
    "DIV2",
    "UNIMINUS",
    "MINUS",
    "SPMINUS",
    "NOT",
    "INC",
    "DEC",
    "BCKSLASH2",
};
static_assert(sizeof(tokenNames) / sizeof(tokenNames[0]) == 320 - 257 + 1);

// Appends text to a string kept within limit bytes (terminator included).
void appendCut(std::string& s, const char* text, size_t limit) {
    if (text == nullptr || s.size() + 1 >= limit) return;
    size_t room = limit - 1 - s.size();
    s.append(text, strnlen(text, room));
}

}  // namespace

YYParse::YYParse() = default;

YYParse::YYParse(QalixProgram* engine) : engine_(engine), code_(new MachineContainr(10)) {}

YYParse::~YYParse() { delete code_; }

void YYParse::setTitle(const char* title) { std::snprintf(title_, sizeof title_, "%s", title != nullptr ? title : ""); }

void YYParse::begin(LineSource source, void* context, int mode) {
    if (mode == 0) {
        if (code_ != nullptr) code_->clear();
        codeIndex_ = 0;
        // The code is terminated even when nothing gets parsed.
        patchWord(0, STOP);
    }
    position_ = 0;
    tokenStart_ = 0;
    lineLength_ = 0;
    currentLineNumber = 0;
    nextLineNumber = -1;
    line_[0] = 0;
    lookAheadLine_[0] = 0;
    commandMode = 0;
    matrixContext_ = 0;
    inBrackets_ = 0;
    bracketDepth_ = 0;
    errorCount = 0;
    traceWritten_ = 0;
    parenStack_.clear();
    ifHeaders_.clear();
    nameBuffer_[0] = 0;
    newTarget_ = 0;
    lastIndexedPosition_ = -1;
    pendingKind_ = StmtNone;
    lineSource_ = source;
    lineContext_ = context;
    sourceEnded_ = false;
    lookupMode_ = mode;
    // A keyboard line held in a function names that call's variables.
    if (code_ != nullptr) code_->setNamesLocals(lookupTable() != engine_->globalTable.get());
}

int YYParse::yyparse() {
    // Definitions kept from an earlier line compiled over these words go with them.
    if (code_ != nullptr) code_->dropRelationsFrom(codeIndex());
    lineTargets_.clear();
    statementParse(this);
    closeOpenRelation();
    return 1;
}

// --- emitters ---

int YYParse::emitWord(int32_t word) {
    int at = codeIndex_;
    if (code_ != nullptr && code_->put(at, word)) ++codeIndex_;
    return at;
}

int YYParse::patchWord(int index, int32_t word) {
    if (code_ != nullptr) code_->put(index, word);
    return index;
}

int YYParse::emitNumber(double re, double im) {
    // An imaginary part of +0 or -0 gives a real constant.
    bool complex = im != 0.0;
    int at = emitWord(complex ? ComplexEval : DoubleEval);
    auto emitDouble = [this](double x) {
        int32_t low, high;
        realConstantWords(x, low, high);
        emitWord(low);
        emitWord(high);
    };
    emitDouble(re);
    if (complex) emitDouble(im);
    return at;
}

int YYParse::emitString(const std::string& text) {
    int at = emitWord(StrEval);
    emitWord(int32_t(text.size()));
    for (unsigned char c : text) emitWord(int32_t(int8_t(c)));
    return at;
}

int YYParse::emitLineNumber(int line) {
    if (engine_ == nullptr || engine_->statementNotify == 0 || capture != 0) return codeIndex_;
    int at = emitWord(LineNum);
    emitWord(line);
    return at;
}

int YYParse::emitFollowingLine() {
    if (!statementLineFollows()) return codeIndex_;
    return emitLineNumber(nextLineNumber);
}

// --- names ---

SymbolEntry* YYParse::entryOfIndex(int index, std::string* name) const {
    if (engine_ == nullptr) return nullptr;
    SymbolTable* table = index >= 0 ? engine_->globalTable.get() : engine_->currentTable;
    int position = index >= 0 ? index : -1 - index;
    if (table == nullptr) return nullptr;
    if (name != nullptr) {
        const std::string* key = table->keyAt(position);
        *name = key != nullptr ? *key : std::string();
    }
    return table->entryAt(position);
}

int YYParse::ansIndex() {
    SymbolTable* global = engine_->globalTable.get();
    // Assigned earlier in this line: that variable.
    if (const int stored = lineTarget("ans")) return stored;
    SymbolEntry* ans = global->find("ans", 0);
    if (ans == nullptr) {
        ans = global->installScalar("ans", SymbolEntry::DARRAY, 0.0);
        if (ans == nullptr) return 0;
        ans->flags |= SymbolEntry::IMPLICIT_RESULT;
    }
    return ans->index;
}

int YYParse::localizeName(int globalIndex) {
    std::string name;
    if (entryOfIndex(globalIndex, &name) == nullptr || name.empty()) return globalIndex;
    SymbolTable* table = lookupTable();
    if (table != nullptr && table != engine_->globalTable.get()) {
        // A keyboard session held in a function: the name is that function's variable, and
        // the command level's name (a built-in's, a function's) stays as it is.
        SymbolEntry* local = table->find(name.c_str(), 0);
        if (local == nullptr || !SymbolEntry::isVariableKind(local->kind))
            local = engine_->enterVariable(table, name.c_str());
        return local != nullptr ? local->index : globalIndex;
    }
    const int index = installTargetName(name.c_str());
    return index != 0 ? index : globalIndex;
}

int YYParse::installTargetName(const char* name) {
    // Compiling enters no variable and hides nothing: the variable is named now and becomes
    // what the name means only once a store gives it a value.
    SymbolTable* global = engine_->globalTable.get();
    SymbolEntry* variable = global->variableOf(name);
    if (variable == nullptr) return 0;
    const std::string key = global->makeKey(name);
    if (lineTarget(key) == 0) lineTargets_.emplace_back(key, variable->index);
    return variable->index;
}

int YYParse::lineTarget(const std::string& key) const {
    for (const auto& t : lineTargets_)
        if (t.first == key) return t.second;
    return 0;
}

bool YYParse::reserveFevalWords(int globalIndex) {
    if (globalIndex < 0) return false;
    std::string name;
    entryOfIndex(globalIndex, &name);
    if (name != "feval") return false;
    // The feval handler overwrites these with the call it builds.
    for (int k = 0; k < 4; ++k) emitWord(STOP);
    return true;
}

// --- grammar actions ---

void YYParse::pendStatement(StatementKind kind, int target, int codeAt) {
    pendingKind_ = kind;
    pendingTarget_ = target;
    pendingCodeAt_ = codeAt;
}

void YYParse::finishStatement(int terminator) {
    const bool newline = terminator == '\n';
    const bool silent = terminator == ';';
    const int t = pendingTarget_;
    switch (pendingKind_) {
    case StmtAssignment:
        emitWord(silent ? Dpop : PrintQueued);
        emitWord(RelationPropagate);
        emitWord(t);
        break;
    case StmtBareName:
        if (!silent) {
            emitWord(Vareval);
            emitWord(t);
            emitWord(PrintTop);
        }
        break;
    case StmtExpression:
    case StmtCall:
        if (newline && capture != 0) {
            fixCode(pendingCodeAt_);
        } else {
            emitWord(Varpush);
            emitWord(ansIndex());
            emitWord(Assign);
            emitWord(silent ? Dpop : PrintQueued);
        }
        break;
    case StmtReturnList:
        emitWord(silent ? Dpop : PrintQueued);
        break;
    case StmtRelation:
        emitWord(silent ? Dpop : PrintQueued);
        emitWord(RelationPropagate);
        emitWord(t);
        storeRelation(t);
        break;
    case StmtCommand:
    case StmtNone:
        break;
    }
    pendingKind_ = StmtNone;
    if (newline)
        emitFollowingLine();
    else
        capture = 0;
}

int YYParse::targetIndex(int token, int value) {
    switch (token) {
    case SymbolEntry::VAR:
        return value;
    case TOK_NEWTARGET:
        // Entered only once its '=' shows it is a target (acceptTarget).
        newTarget_ = 1;
        return value;
    default:
        // Assigning to a function, built-in, script or constant rebinds the name as a variable.
        return localizeName(value);
    }
}

int YYParse::acceptTarget(int target) {
    if (newTarget_ == 0 || nameBuffer_[0] == 0) return target;
    newTarget_ = 0;
    const int index = installNewTarget(nameBuffer_);
    // The target's file failed to load: its pending compile error is withdrawn.
    nameBuffer_[0] = 0;
    engine_->traceText.clear();
    engine_->detailText[0] = 0;
    engine_->errorCode = 0;
    return index;
}

int YYParse::emitCall(int opcode, int callee, int nargout, int nargin) {
    emitLineNumber(currentLineNumber);
    int at = emitWord(opcode);
    emitWord(callee);
    emitWord(nargout);
    emitWord(nargin);
    return at;
}

int YYParse::emitBuiltinCall(int symbol, int nargout, int nargin) {
    int at = emitWord(Cmnd4);
    emitWord(symbol);
    emitWord(nargout);
    emitWord(nargin);
    reserveFevalWords(symbol);
    return at;
}

int YYParse::emitVariable(int symbol) {
    // A read: what the name means is settled when it runs (a variable without a value then
    // reads as the constant, built-in or function of its name).
    int at = emitWord(Vareval);
    emitWord(symbol);
    addRelationInput(symbol);
    return at;
}

int YYParse::emitSubmatrix(int symbol) {
    emitWord(Varpush);
    emitWord(symbol);
    int at = emitWord(Submatrix);
    lastIndexedPosition_ = codeIndex();
    addRelationInput(symbol);
    return at;
}

int YYParse::emitNamedCall(int symbol, int nargin) {
    addRelationInput(symbol);
    return emitCall(Call, symbol, 1, nargin);
}

int YYParse::emitConstantIndex(int symbol) {
    // Never a return list's target: its position is not recorded as an indexed one.
    emitWord(Vareval);
    emitWord(symbol);
    return emitWord(Submatrix);
}

int YYParse::emitIncrement(int symbol, int opcode, bool postfix) {
    int at;
    if (postfix) {
        at = emitWord(Varpush);
        emitWord(symbol);
        emitWord(opcode);
        emitWord(symbol);
        addRelationInput(symbol);
    } else {
        at = emitWord(opcode);
        emitWord(symbol);
        emitWord(Varpush);
        emitWord(symbol);
    }
    emitRelationUpdate(symbol);
    return at;
}

void YYParse::emitRelationUpdate(int target) {
    emitWord(RelationRemove);
    emitWord(target);
    emitWord(RelationPropagate);
    emitWord(target);
}

// The target's relation goes once the store has succeeded (the relation word's removal waits
// for the statement's propagation word): a store that fails leaves it as it was.
void YYParse::emitAssignment(int target) {
    emitWord(RelationRemove);
    emitWord(target);
    emitWord(Varpush);
    emitWord(target);
    emitWord(Assign);
}

void YYParse::emitOpAssignment(int target, int opcode, bool negateFirst, bool invertFirst) {
    if (negateFirst) emitWord(Negate);
    if (invertFirst) emitWord(Inv);
    // *= and /= pushed the target before the value already (push_target in the grammar).
    if (opcode == Add) {
        emitWord(Varpush);
        emitWord(target);
    }
    emitWord(opcode);
    emitAssignment(target);
}

void YYParse::emitElementAssignment(int target) {
    emitWord(RelationRemove);
    emitWord(target);
    emitWord(Varpush);
    emitWord(target);
    emitWord(ElementAssign);
}

void YYParse::beginRelation(int target) {
    closeOpenRelation();
    relationTarget_ = target;
    if (lookupMode_ == 1 && lookupTable() != engine_->globalTable.get()) {
        // A keyboard line held in a function names the function's own variables, which no
        // relation joins.
        reportSyntaxError("Relations are not allowed in a function !", nullptr);
        return;
    }
    // Relations join workspace variables (a function body compiles x := e as an assignment).
    // Evaluated text names the workspace's variables wherever it runs, so there x := e
    // defines a relation of the workspace.
    if (engine_ == nullptr || code_ == nullptr || target < 1 || !compilesRelations()) return;
    relationOpen_ = true;
    relationOpenAt_ = emitWord(RelationBegin);
    emitWord(target);
    relationStart_ = codeIndex();
}

void YYParse::addRelationInput(int symbol) {
    if (relationOpen_ && symbol >= 1) relationInputs_.push_back(symbol);
}

void YYParse::storeRelation(int target) {
    if (!relationOpen_) return;
    relationOpen_ = false;
    // A statement that did not compile cleanly never runs: nothing to keep.
    if (engine_->errorCode.load() != 0 || target != relationTarget_) {
        relationInputs_.clear();
        return;
    }
    RelationDefinition definition;
    definition.target = target;
    definition.openAt = relationOpenAt_;
    definition.codeStart = relationStart_;
    definition.closeAt = emitWord(RelationBegin);
    emitWord(target);
    definition.inputs = std::move(relationInputs_);
    relationInputs_.clear();
    code_->addRelation(std::move(definition));
}

void YYParse::closeOpenRelation() {
    relationOpen_ = false;
    relationInputs_.clear();
}

int YYParse::beginWhile() {
    int h = emitWord(While);
    emitWord(STOP);
    emitWord(STOP);
    emitLineNumber(currentLineNumber);
    return h;
}

void YYParse::endWhile(int header, int bodyStart) {
    emitWord(STOP);
    patchWord(header + 1, bodyStart);
    patchWord(header + 2, codeIndex());
    emitFollowingLine();
}

int YYParse::beginIf() {
    int h = emitWord(If);
    for (int k = 0; k < 4; ++k) emitWord(STOP);
    ifHeaders_.push_back(h);
    return h;
}

int YYParse::beginElseif(int previousElseif) {
    emitWord(STOP);
    int e = emitWord(If);
    for (int k = 0; k < 4; ++k) emitWord(STOP);
    emitLineNumber(currentLineNumber);
    // The previous clause (the if itself for the first elseif) points at this one.
    if (previousElseif != 0)
        patchWord(previousElseif + 2, e);
    else if (!ifHeaders_.empty())
        patchWord(ifHeaders_.back() + 2, e);
    return e;
}

int YYParse::endElseif(int header, int bodyStart) {
    patchWord(header + 1, bodyStart);
    emitWord(STOP);
    patchWord(header + 3, codeIndex());
    emitFollowingLine();
    return header;
}

void YYParse::endIf(int header, int bodyStart, int lastElseif, int elseStart) {
    emitWord(STOP);
    patchWord(header + 1, bodyStart);
    if (lastElseif == 0) patchWord(header + 2, 0);
    if (elseStart != 0) patchWord(header + 3, elseStart);
    patchWord(header + 4, codeIndex());
    emitFollowingLine();
    if (!ifHeaders_.empty()) ifHeaders_.pop_back();
}

int YYParse::beginFor() {
    int h = emitWord(For);
    for (int k = 0; k < 5; ++k) emitWord(STOP);
    emitLineNumber(currentLineNumber);
    return h;
}

void YYParse::endFor(int header, int target, int bodyStart) {
    emitWord(STOP);
    patchWord(header + 1, 1);
    patchWord(header + 2, target);
    patchWord(header + 3, bodyStart);
    patchWord(header + 4, codeIndex());
    emitFollowingLine();
}

void YYParse::openParen() {
    parenStack_.push_back(matrixContext_);
    matrixContext_ = 0;
}

void YYParse::closeParen() {
    if (!parenStack_.empty()) {
        matrixContext_ = parenStack_.back();
        parenStack_.pop_back();
    }
}

int YYParse::openBracket() {
    parenStack_.push_back(matrixContext_);
    matrixContext_ = 1;
    inBrackets_ = 1;
    ++bracketDepth_;
    if (bracketDepth_ == 1)
        for (int& e : returnTable_) e = 0;
    lastIndexedPosition_ = -1;
    return codeIndex();
}

void YYParse::closeBracket() {
    closeParen();
    inBrackets_ = 0;
    if (bracketDepth_ > 0) --bracketDepth_;
}

void YYParse::recordRowElement(int element) {
    if (bracketDepth_ != 1 || element < 1 || element > returnListMax) return;
    returnTable_[element] = codeIndex() == lastIndexedPosition_ ? codeIndex() : 0;
}

void YYParse::keepReturnTargets() {
    std::copy(std::begin(returnTable_), std::end(returnTable_), std::begin(returnTargets_));
}

void YYParse::endReturnList(int first, int argsStart, int opcode, int callee, int targets, int nargin) {
    if (opcode == Call) {
        emitCall(Call, callee, targets, nargin);
    } else {
        emitBuiltinCall(callee, targets, nargin);
    }
    if (targets > returnListMax || !defineReturnList(first, argsStart))
        reportSyntaxError("Invalid return arguments!", nullptr);
}

bool YYParse::defineReturnList(int first, int last) {
    // Read afresh each time: emitting may move the code.
    auto word = [&](int i) { return i < last ? code_->words()[i] : -1; };
    int entry = 1;
    int pos = first;
    while (pos < last) {
        int32_t op = word(pos);
        if (op == LineNum) {
            emitWord(op);
            emitWord(word(pos + 1));
            pos += 2;
            continue;
        }
        int recorded = entry <= returnListMax ? returnTargets_[entry] : 0;
        ++entry;
        if (recorded != 0) {
            // t(index): the index code, marker and varpush are copied; Submatrix becomes Element Assign.
            if (recorded - 1 < pos + 2 || recorded > last || word(recorded - 1) != Submatrix) return false;
            int t = word(recorded - 2);
            for (int i = pos; i < recorded - 1; ++i) emitWord(code_->words()[i]);
            emitWord(ElementAssignList);
            emitRelationUpdate(t);
            pos = recorded;
            continue;
        }
        int t;
        switch (op) {
        case Varpush:
        case Vareval:
            t = word(pos + 1);
            pos += 2;
            break;
        case ProcedureFile:
        case Cmnd101:
            t = localizeName(word(pos + 1));
            pos += 2;
            break;
        case CmndNoArg: {
            SymbolEntry* e = entryOfIndex(word(pos + 1), nullptr);
            bool multi = e != nullptr && e->kind == SymbolEntry::MRFUNCT;
            t = localizeName(word(pos + 1));
            pos += multi ? 4 : 3;
            break;
        }
        case Function:
            t = localizeName(word(pos + 1));
            pos += 4;
            break;
        default:
            return false;
        }
        emitWord(Varpush);
        emitWord(t);
        emitWord(Assign);
        emitRelationUpdate(t);
    }
    // The targets' parsed code is passed over when the call runs.
    for (int i = first; i < last; ++i) patchWord(i, Nop172);
    return true;
}

// --- errors ---

const char* YYParse::tokenText(int token, char* buf) {
    constexpr size_t n = 64;
    if (token == 0)
        std::snprintf(buf, n, "[end of file]");
    else if (token == 9 || token == 10)
        buf[0] = 0;
    else if (token == 256)
        std::snprintf(buf, n, "[error]");
    else if (token >= 257 && token <= 320)
        std::snprintf(buf, n, "Expecting %s ", tokenNames[token - 257]);
    else if (token > 0 && token < 128 && token >= 32 && token < 127)
        std::snprintf(buf, n, "Expecting '%c' ", token);
    else if (token > 0 && token < 256)
        std::snprintf(buf, n, "Expecting char %4.3o ", unsigned(token));
    else
        std::snprintf(buf, n, "Expecting token %d ", token);
    return buf;
}

const char* YYParse::refuseLongLine() {
    acceptLine();
    tokenStart_ = 0;
    position_ = 0;
    reportSyntaxError("Line too long !", nullptr);
    return clearLine();
}

void YYParse::reportError(const char* message, const char* extra) { reportSyntaxError(message, extra); }

void YYParse::reportSyntaxError(const char* message, const char* extra) {
    bracketDepth_ = 0;
    if (engine_ == nullptr) return;
    if (title_[0] != 0 && traceWritten_ == 0) {
        traceWritten_ = 1;
        char lineText[160];
        // The line counter holds the real line of the error (the header's own for a header error).
        std::snprintf(lineText, sizeof lineText, "%s%s%s  Line %i\r\n",
                      engine_->traceText.empty() ? "Error in " : "Called by ", title_, traceSuffix(),
                      currentLineNumber);
        engine_->traceText += lineText;
    }
    if (engine_->errorCode != 0) return;
    std::string detail;
    const size_t limit = QalixProgram::detailBytes;
    appendCut(detail, message, limit);
    appendCut(detail, extra, limit);
    appendCut(detail, "\r\n", limit);
    // The line with the offending token set off by underscores.
    int start = tokenStart_ < 0 ? 0 : (tokenStart_ > lineLength_ ? lineLength_ : tokenStart_);
    int end = position_ < start ? start : (position_ > lineLength_ ? lineLength_ : position_);
    std::string marked(line_, size_t(start));
    marked += '_';
    marked.append(line_ + start, size_t(end - start));
    marked += '_';
    marked.append(line_ + end, size_t(lineLength_ - end));
    appendCut(detail, marked.c_str(), limit);
    engine_->setDetail(detail.c_str());
    engine_->setErrorCode(errorSyntax);
}
