/*
 * Compiles one function's text into engine code words and stores the result on the function's
 * global entry. compile takes the text from the given file, or else from the source stored on the
 * global entry, opens a parser and runs yyparse. yyparse reads the header "function [outs] =
 * name(ins)" and enters each argument in the private locals table. It then parses body statements
 * line by line, up to the end of the text or a following "function" line, and wraps the code and
 * locals in a FunctionFrame. In the body, classifyName resolves each name to a local, a global, a
 * function file it loads, or a new local.
 */
#include "engine/core/YFParse.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/NumoFile.h"
#include "engine/core/CodeWords.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/FunctionFrame.h"
#include "engine/core/MachineContainr.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"
#include "engine/core/YPParse.h"
#include "platform/system/PathText.h"

using namespace CodeWords;

// Registers the class with YYParse as its base.
const VClass YFParse::classInfo("YFParse", vclassFactory<YFParse>(), sizeof(YFParse), {&YYParse::classInfo});

namespace {
// classifyName returns every name in the header as this token.
constexpr int tokFuncArgs = 261;
constexpr int tokFunc = SymbolEntry::FUNC;

// These kinds compile as variable reads, so a name followed by a parenthesis becomes an indexed
// read (TOK_VARLP) rather than a call.
bool isVariableKind(int kind) {
    return kind == SymbolEntry::VAR || kind == SymbolEntry::UNDEF || kind == SymbolEntry::DARRAY ||
           kind == SymbolEntry::EMPTY || kind == 287 || kind == SymbolEntry::ARG_OUT;
}
// Inside brackets, a name of these kinds is replaced by a fresh local through localIndex, so an
// output list can assign to it.
bool becomesLocalInBrackets(int kind) {
    return kind == SymbolEntry::CMND_FILE || kind == SymbolEntry::OPFUNCT || kind == SymbolEntry::FUNCTION_0PAR;
}
}  // namespace

YFParse::YFParse() = default;

// locals_ is owned by the parser and deleted in the destructor. globals_ is the engine's table and
// is only borrowed.
YFParse::YFParse(QalixProgram* engine)
    : YYParse(engine),
      locals_(new SymbolTable(engine, SymbolTable::PROTOTYPE_TABLE)),
      globals_(engine != nullptr ? engine->globalTable.get() : nullptr) {}

YFParse::~YFParse() { delete locals_; }

// Answers 1 only when the entry ends up a compiled function with a frame and no error stands. A
// nesting limit, a missing source or any error gives 0.
int YFParse::compile(QalixProgram* engine, const char* name, NumoFile* file) {
    if (engine == nullptr || engine->globalTable == nullptr || name == nullptr) return 0;
    // Compiling a file may compile the files its body names: that nesting is bounded like calls.
    if (!engine->enterNesting()) return 0;
    NumoFile sourceText;
    NumoFile* reader = file;
    if (reader == nullptr) {
        SymbolEntry* known = engine->globalTable->findFunction(name, 1);
        if (known == nullptr || !known->source) {
            engine->leaveNesting();
            return 0;
        }
        sourceText.setText(known->source->text.c_str());
        reader = &sourceText;
    }
    // The frame built on the global entry outlives the parser, so the entry is read before the
    // parser is deleted.
    auto* parser = new YFParse(engine);
    parser->open(name, reader);
    if (engine->errorCode == 0) parser->yyparse();
    SymbolEntry* entry = parser->functionEntry();
    delete parser;
    engine->leaveNesting();
    return entry != nullptr && SymbolEntry::isCompiledFunctionKind(entry->kind) && entry->value.function != nullptr &&
                   engine->errorCode == 0
               ? 1
               : 0;
}

void YFParse::open(const char* name, NumoFile* file) {
    begin(nullptr, nullptr, 0);
    setTitle(name);
    std::snprintf(name_, sizeof name_, "%s", name != nullptr ? name : "");
    file_ = file;
    if (file_ != nullptr) file_->seek(0);
    entry_ = globals_ != nullptr ? globals_->findFunction(name_, 1) : nullptr;
    // A name not yet known globally is entered as UNDEF_FUNCTION, so that the body can refer to
    // it.
    if (entry_ == nullptr && globals_ != nullptr) entry_ = globals_->install(name_, SymbolEntry::UNDEF_FUNCTION, 0);
    if (locals_ != nullptr) locals_->clear();
    headerMode_ = 0;
    argumentCounter_ = 1;
    outputListOpen_ = 0;
    // Line numbers start at the stored source's first line, so that errors point into the file;
    // the count is 0 when that line is unknown.
    currentLineNumber = entry_ != nullptr && entry_->source ? entry_->source->firstLine : 0;
    nextLineNumber = currentLineNumber;
    if (file_ == nullptr || file_->atEnd()) return;
    // Reads the first line into the look-ahead. On failure the error code is set, and yyparse then
    // refuses to run.
    if (!readAhead()) {
        engine_->setDetail(file_->name());
        engine_->setErrorCode(errorFileReadWrite);
    }
}

bool YFParse::readAhead() {
    return YPParse::readStatementLine(file_, lookAheadLine_, &lookAheadTooLong_, nextLineNumber);
}

const char* YFParse::readLine() {
    // An empty look-ahead means the text is exhausted.
    if (lookAheadLine_[0] == 0) return clearLine();
    // Lines are read one ahead, so that yyparse can see whether the next line starts another
    // function.
    std::memcpy(line_, lookAheadLine_, sizeof line_);
    currentLineNumber = nextLineNumber;
    // The too-long mark belongs to the line just taken, so it is saved before readAhead overwrites
    // it.
    const bool tooLong = lookAheadTooLong_;
    readAhead();
    if (tooLong) return refuseLongLine();
    return YYParse::readLine();
}

bool YFParse::lookAheadIsFunction() const {
    const char* s = lookAheadLine_;
    while (*s == ' ' || *s == '\t') ++s;
    // Matches "function" case-blind when it is not part of a longer name. For example, "  Function
    // [a] = f" counts, while "functions = 1" does not.
    if (strncasecmp(s, "function", 8) != 0) return false;
    char c = s[8];
    return !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
}

int YFParse::nextToken() {
    int token = yylex();
    // Function bodies know no relations and no shell commands.
    if (token == TOK_REL || token == '!') return TOK_ERROR;
    return token;
}

bool YFParse::expect(int token, int want) {
    if (token == want) return true;
    char text[64];
    // Only the first error is reported; later mismatches just answer false.
    if (engine_->errorCode == 0) reportError(nullptr, tokenText(want, text));
    return false;
}

// Reports a syntax error and answers false at anything but names, commas
// between them and the closing token.
bool YFParse::parseNameList(int token, int close, int& count) {
    // "a, b)" counts 2. "a b)" fails at the close, "a, )" fails because a name must follow the
    // comma, and "()" gives a count of 0.
    while (token != close) {
        if (!expect(token, tokFuncArgs) || engine_->errorCode != 0) return false;
        ++count;
        token = nextToken();
        if (token == ',') {
            token = nextToken();
            if (!expect(token, tokFuncArgs)) return false;
        } else if (token != close) {
            return expect(token, close);
        }
    }
    return true;
}

int YFParse::formalArgument(const char* name) {
    // The counter moves away from zero in the direction of its sign. Outputs take 1, 2, … and
    // inputs take -1, -2, …; for example, [a, b] = f(x, y) gives a 1, b 2, x -1 and y -2.
    const int p = argumentCounter_;
    argumentCounter_ = p < 1 ? p - 1 : p + 1;
    SymbolEntry* earlier = locals_->find(name, 0);
    // Within the output list a repeated name is refused.
    if (earlier != nullptr && outputListOpen_ != 0) {
        // [a, a] = f(): one cell cannot be two outputs.
        reportSyntaxError("Invalid return arguments!", nullptr);
        return 0;
    }
    SymbolEntry* argument = locals_->installArgument(name, p);
    if (argument == nullptr) return 0;
    // A name repeated elsewhere, as in function a = f(a), gets a new argument marked as an alias
    // of the earlier cell's index.
    if (earlier != nullptr) {
        argument->flags |= SymbolEntry::ARGUMENT_ALIAS;
        argument->argumentSlot = earlier->index;
    }
    return argument->index;
}

bool YFParse::parseHeader(int& outputs, int& inputs) {
    outputs = 0;
    inputs = 0;
    int token = nextToken();
    // There are three header shapes: a bracketed output list, a single output name followed by
    // '=', or the function name alone.
    if (token == '[') {
        outputListOpen_ = 1;
        if (!parseNameList(nextToken(), ']', outputs)) return false;
        outputListOpen_ = 0;
        if (!expect(nextToken(), '=')) return false;
        // A counter of 0 makes classifyName take the next name as the function's own name.
        argumentCounter_ = 0;
        if (!expect(nextToken(), tokFuncArgs)) return false;
        token = nextToken();
    } else if (token == tokFuncArgs) {
        token = nextToken();
        if (token == '=') {
            outputs = 1;
            argumentCounter_ = 0;
            if (!expect(nextToken(), tokFuncArgs)) return false;
            token = nextToken();
        } else {
            // With no '=', the first name was the function name, so the inputs start at -1.
            argumentCounter_ = -1;
        }
    } else {
        return expect(token, tokFuncArgs);
    }
    if (!expect(token, '(')) return false;
    if (!parseNameList(nextToken(), ')', inputs)) return false;
    // From here on, names resolve through the locals and globals rather than as arguments.
    headerMode_ = 0;
    return engine_->errorCode == 0;
}

int YFParse::yyparse() {
    // A failed open leaves errorCode set or entry_ null, and nothing is compiled.
    if (engine_ == nullptr || entry_ == nullptr || locals_ == nullptr || engine_->errorCode != 0) return 1;
    int token = nextToken();
    if (!expect(token, tokFunc)) return 1;
    headerMode_ = 1;
    int outputs = 0;
    int inputs = 0;
    if (!parseHeader(outputs, inputs)) return 1;
    // The kind is set before the body is parsed, so a recursive call inside it compiles as a call.
    setFunctionKind(outputs);
    // The body: one top-level line per statement parse, each parse's closing
    // STOP overwritten by the next, up to the end of the text or the next function.
    for (;;) {
        // The loop stops once the current line is used up and the look-ahead is empty or starts
        // another function, so only the first function in a text is compiled.
        if (position_ >= lineLength_ && (lookAheadLine_[0] == 0 || lookAheadIsFunction())) break;
        statementParse(this);
        if (engine_->errorCode != 0) return 1;
        // statementParse ends its code with STOP; stepping back one word lets the next statement
        // overwrite it.
        setCodeIndex(codeIndex() - 1);
    }
    emitWord(STOP);
    // end is the index of the second STOP. The frame is made for words 0 to end, and Stkclr and a
    // last STOP follow it.
    const int end = codeIndex();
    emitWord(STOP);
    makeFunctionFrame(outputs, inputs, 0, end);
    emitWord(Stkclr);
    emitWord(STOP);
    return 1;
}

void YFParse::setFunctionKind(int outputs) {
    // Set once the header is read, so that a recursive call in the body compiles as a call.
    entry_->kind = outputs == 0 ? SymbolEntry::FUNCTION_0PAR : SymbolEntry::FUNCTION_MPAR;
    // Functions compiled while the engine notifies each statement are marked DEBUGGABLE.
    if (engine_->statementNotify != 0) entry_->flags |= SymbolEntry::DEBUGGABLE;
}

void YFParse::makeFunctionFrame(int outputs, int inputs, int first, int end) {
    auto* frame = new FunctionFrame(engine_, locals_, *code_, outputs, inputs, first, end, name_);
    // The earlier frame is released unless the entry was a module function; that mark is then
    // cleared, because the entry now holds a compiled frame.
    if (!entry_->hasFlag(SymbolEntry::MODULE_FUNCTION)) FunctionFrame::release(entry_->value.function);
    entry_->flags &= ~uint32_t(SymbolEntry::MODULE_FUNCTION);
    entry_->kind = outputs == 0 ? SymbolEntry::FUNCTION_0PAR : SymbolEntry::FUNCTION_MPAR;
    entry_->value.function = frame;
}

// --- names ---

int YFParse::classifyName(const char* name, bool followedByParen) {
    if (locals_ == nullptr || globals_ == nullptr) return TOK_ERROR;
    if (headerMode_ != 0) {
        // In the header, a name at counter 0, or first in a header with no output list that equals
        // the function's name (case-blind), is the function name itself.
        const bool functionPosition = argumentCounter_ == 0 || (argumentCounter_ == 1 && outputListOpen_ == 0 &&
                                                                numora::equalsCaseBlind(name, name_));
        if (functionPosition) {
            argumentCounter_ = -1;
            semanticValue = entry_->index;
            return tokFuncArgs;
        }
        semanticValue = formalArgument(name);
        return tokFuncArgs;
    }
    SymbolEntry* local = locals_->find(name, 0);
    if (local == nullptr) {
        nameBuffer_[0] = 0;
        SymbolEntry* global = lookupGlobal(name);
        // A function file that failed to load leaves its name in the buffer, and the name becomes
        // a new assignment target.
        if (global == nullptr && nameBuffer_[0] != 0) return TOK_NEWTARGET;
        if (engine_->errorCode != 0) return TOK_ERROR;
        if (global != nullptr) {
            semanticValue = global->index;
            int kind = global->kind;
            // Global value names read by the body are recorded, so that noteLocal can mark them
            // shared if a local of the same name appears later.
            if (SymbolEntry::isNameOfValueKind(kind)) globalReads_.insert(globals_->makeKey(name));
            if (kind == SymbolEntry::UNDEF_FUNCTION) return SymbolEntry::FUNCTION_MPAR;
            if (isVariableKind(kind)) return followedByParen ? TOK_VARLP : TOK_VAR;
            if (inBrackets_ != 0 && becomesLocalInBrackets(kind)) {
                semanticValue = localIndex(global->index);
                return TOK_VAR;
            }
            return kind;
        }
        // A name unknown both locally and globally becomes a new UNDEF local of the function.
        local = locals_->install(name, SymbolEntry::UNDEF, 0);
        if (local == nullptr) return TOK_ERROR;
        noteLocal(name);
    }
    semanticValue = local->index;
    const int kind = local->kind;
    if (isVariableKind(kind)) return followedByParen ? TOK_VARLP : TOK_VAR;
    if (inBrackets_ != 0 && becomesLocalInBrackets(kind)) {
        semanticValue = localIndex(local->index);
        return TOK_VAR;
    }
    return kind;
}

SymbolEntry* YFParse::lookupGlobal(const char* name) {
    SymbolEntry* found = globals_->findFunction(name, 1);
    // The function's own entry is returned at once, so recursion never reloads its file.
    if (found != nullptr && found == entry_) return found;
    if ((found != nullptr && found->isUncompiledFunction()) || (found == nullptr && globals_->autoLoad() != 0)) {
        SymbolEntry* loaded = nullptr;
        LookupResult r = loadFunctionFile(name, &loaded);
        if (r == LoadFailed) return nullptr;  // the name buffer holds the name: token 324
        if (r == Failed) return nullptr;
        if (loaded != nullptr) found = loaded;
    }
    if (found == nullptr) return nullptr;
    // A global that is a variable, or still undefined, is hidden unless marked GLOBAL; the answer
    // is null and the name becomes a local.
    if (found->hasFlag(SymbolEntry::GLOBAL)) return found;
    if (found->kind < SymbolEntry::UNDEF) return found;
    if (found->kind == SymbolEntry::UNDEF || found->kind == SymbolEntry::DARRAY || found->kind == SymbolEntry::EMPTY)
        return nullptr;
    return found;
}

// Global indices are 0 or more, and locals use -1 - position. A global's name gets a fresh local
// that replaces any earlier one.
int YFParse::localIndex(int index) {
    if (index >= 0) {
        const std::string* key = globals_->keyAt(index);
        if (key == nullptr) return index;
        std::string name = *key;
        SymbolEntry* fresh = locals_->installReplacing(name.c_str(), SymbolEntry::UNDEF, 0);
        noteLocal(name.c_str());
        return fresh != nullptr ? fresh->index : index;
    }
    // An existing local keeps its index but loses its value and becomes UNDEF.
    SymbolEntry* local = locals_->entryAt(-1 - index);
    if (local != nullptr) {
        local->releaseValue();
        local->kind = SymbolEntry::UNDEF;
    }
    return index;
}

int YFParse::installLocalName(const char* name) {
    SymbolEntry* fresh = locals_->installReplacing(name, SymbolEntry::UNDEF, 0);
    noteLocal(name);
    return fresh != nullptr ? fresh->index : -1;
}

void YFParse::noteLocal(const char* name) {
    if (globalReads_.empty()) return;
    const std::string key = globals_->makeKey(name);
    if (globalReads_.count(key) != 0) globals_->markLocallyShared(key);
}

int YFParse::localizeName(int index) { return localIndex(index); }

// Only locals are marked. An UNDEF local becomes EMPTY with UNASSIGNED, which the value record
// reports as an unassigned output.
void YFParse::markEmpty(int index) {
    if (index >= 0) return;
    SymbolEntry* local = locals_->entryAt(-1 - index);
    if (local != nullptr && local->kind == SymbolEntry::UNDEF) {
        local->kind = SymbolEntry::EMPTY;
        local->flags |= SymbolEntry::UNASSIGNED;
    }
}

int YFParse::ansIndex() {
    // ans is created on first use as the scalar 0 and marked as the implicit result.
    SymbolEntry* ans = locals_->find("ans", 0);
    if (ans == nullptr) {
        ans = locals_->installScalar("ans", SymbolEntry::DARRAY, 0.0);
        if (ans == nullptr) return -1;
        ans->flags |= SymbolEntry::IMPLICIT_RESULT;
    }
    return ans->index;
}

int YFParse::targetIndex(int token, int value) {
    if (token == TOK_NEWTARGET) return YYParse::targetIndex(token, value);
    // A VAR keeps its index, while any other kind is replaced by a local, so assigning to a
    // function's name makes a variable.
    return token == SymbolEntry::VAR ? value : localIndex(value);
}

// --- code of statements ---

void YFParse::finishStatement(int terminator) {
    const bool newline = terminator == '\n';
    const bool silent = terminator == ';';
    const int t = pendingTarget_;
    const StatementKind kind = pendingKind_;
    switch (kind) {
    case StmtAssignment:
        // A semicolon pops the value silently; otherwise the assigned variable is printed.
        emitWord(silent ? Dpop : PrintLocalVar);
        // After the value is shown, as the workspace's statements do.
        emitRelationUpdate(t);
        break;
    case StmtReturnList:
    case StmtRelation:
        emitWord(silent ? Dpop : PrintLocalVar);
        break;
    case StmtBareName:
        if (!silent) {
            emitWord(Vareval);
            emitWord(t);
            emitWord(PrintTop);
        }
        break;
    case StmtExpression:
        // A bare expression or a call is stored in the local ans before it is shown.
        emitWord(Varpush);
        emitWord(ansIndex());
        emitWord(Assign);
        emitWord(silent ? Dpop : PrintLocalVar);
        break;
    case StmtCall:
        emitWord(Varpush);
        emitWord(ansIndex());
        emitWord(Assign);
        emitWord(silent ? Dpop : PrintQueued);
        break;
    case StmtCommand:
    case StmtNone:
        break;
    }
    pendingKind_ = StmtNone;
    // A call is excluded from the line step that other statements emit at a newline.
    if (newline && kind != StmtCall) emitFollowingLine();
}

void YFParse::emitRelationUpdate(int target) {
    // Locals have complemented (negative) indices; global index 0 names no variable. A local
    // the body declares global gets the words: the run finds the global it is tied to.
    if (target >= 1) {
        YYParse::emitRelationUpdate(target);
    } else if (target < 0 && !declaredGlobals_.empty()) {
        const std::string* key = locals_->keyAt(-1 - target);
        if (key != nullptr &&
            std::find(declaredGlobals_.begin(), declaredGlobals_.end(), *key) != declaredGlobals_.end())
            YYParse::emitRelationUpdate(target);
    }
}

void YFParse::noteCommand(int symbol) {
    // Only the "global" command is noted. Its text is split at spaces and tabs, so "global a  b"
    // gives a and b.
    const std::string* word = symbol >= 0 ? globals_->keyAt(symbol) : nullptr;
    if (word == nullptr || *word != "global") return;
    const std::string& text = stringBuffer;
    size_t k = 0;
    while (k < text.size()) {
        while (k < text.size() && (text[k] == ' ' || text[k] == '\t')) ++k;
        size_t end = k;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
        if (end > k) {
            const std::string name = text.substr(k, end - k);
            // The keys recorded here let emitRelationUpdate emit updates for these locals.
            declaredGlobals_.push_back(locals_->makeKey(name.c_str()));
            // The name is the function's own variable, which the statement ties to the global
            // when it runs: the lines after it read it so, and while it is untied and holds
            // nothing it means what the name means beside it.
            if (locals_->find(name.c_str(), 0) == nullptr && locals_->install(name.c_str(), SymbolEntry::UNDEF, 0))
                noteLocal(name.c_str());
        }
        k = end;
    }
}

void YFParse::emitAssignment(int target) {
    // An UNDEF local first seen as a target becomes EMPTY and UNASSIGNED before its assignment is
    // emitted.
    markEmpty(target);
    emitWord(Varpush);
    emitWord(target);
    emitWord(Assign);
}

void YFParse::emitElementAssignment(int target) {
    markEmpty(target);
    emitWord(Varpush);
    emitWord(target);
    emitWord(ElementAssign);
}
