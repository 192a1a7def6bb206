// YFParse - the compiler of function files.
//
// A .m file whose first significant line starts with "function" compiles once
// into a FunctionFrame. The header (output list, name, input list) is read by
// this class itself: its names become formal arguments of a local table that
// is the prototype of every call's locals. The body is compiled with the
// statement grammar, one top-level line per parse, with this class's name
// classification (names live in the local table unless they are built-ins,
// functions or declared globals) and its own statement endings (locals are
// shown with PrintLocalVar, the implicit result is a local "ans", relation
// words only after stores to declared globals). The body ends at the end of the text or at the next line that
// starts with the keyword function. A line longer than the line buffer is
// refused (an over-long comment line is skipped whole) rather than cut.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/YYParse.h"

class FunctionFrame;

class YFParse : public YYParse {
public:
    static const VClass classInfo;

    YFParse();
    explicit YFParse(QalixProgram* engine);
    ~YFParse() override;
    const VClass* iam() const override { return &classInfo; }

    // Compiles the function `name` from file (null: from its entry's source
    // text); 1 when the entry holds a compiled function afterwards, else 0.
    static int compile(QalixProgram* engine, const char* name, NumoFile* file);

    void open(const char* name, NumoFile* file);
    const char* readLine() override;
    bool showsCurrentLine() const override { return false; }
    // The body ends at the end of the text or at the next function's line.
    bool statementLineFollows() const override { return lookAheadLine_[0] != 0 && !lookAheadIsFunction(); }
    // Compiles the whole function; 1 (also after a syntax error, code -5).
    int yyparse() override;
    int nextToken() override;

    int ansIndex() override;
    int localizeName(int globalIndex) override;
    void finishStatement(int terminator) override;
    int targetIndex(int token, int value) override;
    void emitAssignment(int target) override;
    void emitElementAssignment(int target) override;
    // A function's own variables have no relations; a declared global is the workspace's
    // variable, so its store ends its relation and the relations reading it follow, as in
    // the workspace.
    void emitRelationUpdate(int target) override;
    bool compilesRelations() const override { return false; }
    // Keeps the names a `global` statement of the body lists: their stores get relation words
    // too, since the statement ties them to a global variable when it runs.
    void noteCommand(int symbol) override;

    // The global entry a body name refers to, or null when it is a local.
    SymbolEntry* lookupGlobal(const char* name);
    // The complemented local index of a target name, entered afresh as kind 269 when needed.
    int localIndex(int index);
    int installLocalName(const char* name);
    int installNewTarget(const char* name) override { return installLocalName(name); }
    void markEmpty(int index);
    void setFunctionKind(int outputs);
    void makeFunctionFrame(int outputs, int inputs, int first, int end);

    SymbolTable* localTable() const { return locals_; }
    SymbolEntry* functionEntry() const { return entry_; }

protected:
    int classifyName(const char* name, bool followedByParen) override;

private:
    bool parseHeader(int& outputs, int& inputs);
    // Names separated by commas up to `close`, token being the first; counts them.
    bool parseNameList(int token, int close, int& count);
    bool expect(int token, int want);
    bool readAhead();
    // True when the look-ahead line begins with the keyword function.
    bool lookAheadIsFunction() const;
    int formalArgument(const char* name);

    SymbolTable* locals_ = nullptr;
    SymbolTable* globals_ = nullptr;
    NumoFile* file_ = nullptr;
    SymbolEntry* entry_ = nullptr;
    int headerMode_ = 0;
    int32_t argumentCounter_ = 1;
    int outputListOpen_ = 0;
    bool lookAheadTooLong_ = false;
    char name_[maxNameLength + 1] = {};
    std::vector<std::string> declaredGlobals_;
    // Keys the body read as global functions, built-ins or constants so far: a local of such
    // a name entered later (a loop stores it after the read) marks their entries, so that the
    // read asks the call's table when it runs.
    std::unordered_set<std::string> globalReads_;
    void noteLocal(const char* name);
};
