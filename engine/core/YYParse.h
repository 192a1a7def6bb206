// YYParse - the statement parser: lexer, code emitters and error reports.
//
// One parser object reads one text line by line and compiles it into code
// words (MachineContainr) for the run loop. The lexer works on one line at a
// time and pulls the next only when the grammar asks for a token past the end
// of the current one, so one parse call compiles exactly one top-level line
// (a line that opens a block pulls lines until the block closes). Names are
// classified through the symbol tables as they are read; a name whose .m
// file exists is compiled or registered on first use.
//
// The grammar itself is a bison parser (StatementGrammar.y) that calls back
// into this object; the derived parsers (function files, program files,
// expression replies) reuse the lexer and emitters through the virtual
// operations. All state lives in the object: engines on different threads
// compile independently.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/classlib/VObject.h"

class QalixProgram;
class MachineContainr;
class SymbolEntry;
class SymbolTable;
class NumoFile;

class YYParse : public VObject {
public:
    static const VClass classInfo;

    using LineSource = int (*)(char* buf, void* ctx);

    static constexpr int lineChars = 512;  // characters a line source may deliver, NUL excluded
    static constexpr int maxNameLength = 50;
    static constexpr int stackDepth = 150;
    static constexpr int returnListMax = 50;
    // The line buffer holds a full line, the CR LF added by normalisation and the NUL.
    static constexpr int lineBufferBytes = lineChars + 4;

    // Tokens the lexer produces beyond the grammar's own (same numbers as the grammar).
    enum Token {
        TOK_END = 0,
        TOK_NEWLINE = 10,
        TOK_ERROR = 127,
        TOK_NUMBER = 257,
        TOK_VAR = 258,
        TOK_VARLP = 259,
        TOK_STRING = 262,
        TOK_CMND = 271,
        TOK_PARAMETERS = 291,
        TOK_ADDEQ = 293,
        TOK_SUBEQ = 294,
        TOK_MULEQ = 295,
        TOK_DIVEQ = 296,
        TOK_REL = 297,
        TOK_PIPE = 298,
        TOK_SHFT = 299,
        TOK_ROT = 300,
        TOK_OR = 301,
        TOK_AND = 302,
        TOK_GT = 303,
        TOK_GE = 304,
        TOK_LT = 305,
        TOK_LE = 306,
        TOK_EQ = 307,
        TOK_NE = 308,
        TOK_MLTP2 = 309,
        TOK_POW2 = 310,
        TOK_TR = 311,
        TOK_CONJTR = 312,
        TOK_DIV2 = 313,
        TOK_MINUS = 315,
        TOK_SPMINUS = 316,
        TOK_NOT = 317,
        TOK_INC = 318,
        TOK_DEC = 319,
        TOK_BCKSLASH2 = 320,
        TOK_PLUS = 322,
        TOK_SPPLUS = 323,
        TOK_NEWTARGET = 324,
        TOK_SPINC = 325,
        TOK_SPDEC = 326,
    };

    // What a statement's terminator has to add (finishStatement).
    enum StatementKind {
        StmtNone,
        StmtAssignment,
        StmtBareName,
        StmtCall,
        StmtExpression,
        StmtCommand,
        StmtReturnList,
        StmtRelation,
    };

    YYParse();
    explicit YYParse(QalixProgram* engine);
    ~YYParse() override;
    YYParse(const YYParse&) = delete;
    YYParse& operator=(const YYParse&) = delete;
    const VClass* iam() const override { return &classInfo; }

    // --- parse cycle ---
    // Starts a parse: mode 0 empties the code and writes a STOP at index 0; mode 1
    // (keyboard lines) keeps the code and looks names up in the running function's table.
    void begin(LineSource source, void* context, int mode);
    // Parses one top-level line; 1 also after a syntax error (the engine's error code is then -5).
    virtual int yyparse();

    // --- lexer ---
    virtual const char* readLine();
    int yylex();
    // The grammar's token source; derived parsers may refuse tokens their grammar lacks.
    virtual int nextToken() { return yylex(); }
    virtual bool showsCurrentLine() const { return true; }
    // True for a line that is blank or a % comment (look-ahead readers skip them).
    static bool isBlankLine(const char* text);
    // First-line test of a .m file: a function file starts with "function".
    bool isFunctionFile(NumoFile& file);

    // Name resolution. The entry is set for Found; LoadFailed means the name's
    // file did not compile (token 324); Failed means no entry could be made.
    enum LookupResult { Found, NotFound, LoadFailed, Failed };
    LookupResult lookupName(const char* name, SymbolTable* table, SymbolEntry** entry);
    LookupResult loadFunctionFile(const char* name, SymbolEntry** entry);
    // Compiles the function `name` from file (null: from its entry's source record).
    // Answers 1 when compiled, 0 when the compile failed, -1 when this engine has
    // no function-file compiler (the name is then not taken as a function).
    virtual int compileFunction(const char* name, NumoFile* file);

    // --- emitters: each answers the code index it wrote at ---
    virtual int emitWord(int32_t word);
    virtual int emitOperand(int32_t word) { return emitWord(word); }
    virtual int patchWord(int index, int32_t word);
    virtual int codeIndex() const { return codeIndex_; }
    virtual void setCodeIndex(int index) { codeIndex_ = index; }
    virtual int emitNumber(double re, double im);
    virtual int emitString(const std::string& text);
    // A line-number word, only while statement notification is on and capture off.
    int emitLineNumber(int line);
    // The line-number word after a statement or block part: the next line's number.
    // None past the last statement of a file parser's text, which names no statement.
    int emitFollowingLine();
    // False once a file parser's text holds no further statement line.
    virtual bool statementLineFollows() const { return true; }
    virtual int requestedOutputs() const { return 0; }
    virtual void fixCode(int) {}

    // --- names the grammar re-enters ---
    virtual int ansIndex();
    virtual int localizeName(int globalIndex);
    int installTargetName(const char* name);
    // Where the name of a file that failed to compile is entered as a target.
    virtual int installNewTarget(const char* name) { return installTargetName(name); }
    bool reserveFevalWords(int globalIndex);

    // --- grammar actions (StatementGrammar.y) ---
    // A command word with its parameter text (stringBuffer) read, before its code.
    virtual void noteCommand(int) {}
    void pendStatement(StatementKind kind, int target, int codeAt);
    virtual void finishStatement(int terminator);
    virtual int targetIndex(int token, int value);
    // Called once the '=' or ':=' after a target is read: a target whose file
    // failed to compile is entered now and its compile error withdrawn.
    int acceptTarget(int target);
    int emitCall(int opcode, int callee, int nargout, int nargin);
    int emitBuiltinCall(int symbol, int nargout, int nargin);
    int emitVariable(int symbol);
    int emitSubmatrix(int symbol);
    // A call of the name symbol compiles as a variable, settled when it runs (callName).
    int emitNamedCall(int symbol, int nargin);
    // The constant symbol indexed, its subscripts' code emitted: read as vareval reads it.
    int emitConstantIndex(int symbol);
    virtual int emitIncrement(int symbol, int opcode, bool postfix);
    virtual void emitAssignment(int target);
    virtual void emitOpAssignment(int target, int opcode, bool negateFirst, bool invertFirst);
    virtual void emitElementAssignment(int target);
    // The relation words after target was written: its own relation is dropped
    // and the relations that read it are brought up to date.
    virtual void emitRelationUpdate(int target);
    // Compiling x := e: the statement opens and closes with a relation-begin word for x,
    // and its definition (RelationDefinition) is kept beside the code, for the run to
    // enter when the statement runs. Only this parser's own definition counts: a function
    // file compiled while the statement is read reports nothing into it.
    void beginRelation(int target);
    void addRelationInput(int symbol);
    void storeRelation(int target);
    // A definition this parse began and did not finish is not kept.
    void closeOpenRelation();
    // False where x := e compiles as an assignment (function bodies).
    virtual bool compilesRelations() const { return true; }
    int beginWhile();
    void endWhile(int header, int bodyStart);
    int beginIf();
    int beginElseif(int previousElseif);
    int endElseif(int header, int bodyStart);
    void endIf(int header, int bodyStart, int lastElseif, int elseStart);
    int beginFor();
    void endFor(int header, int target, int bodyStart);
    void openParen();
    void closeParen();
    int openBracket();
    void closeBracket();
    void recordRowElement(int element);
    // The return list's '=': its row's table becomes the targets' table.
    void keepReturnTargets();
    void endReturnList(int first, int argsStart, int opcode, int callee, int targets, int nargin);
    virtual bool defineReturnList(int first, int last);

    // --- errors ---
    // The "Expecting ..." text of a token, written into buf (at least 64 bytes).
    static const char* tokenText(int token, char* buf);
    void reportError(const char* message, const char* extra);
    void reportSyntaxError(const char* message, const char* extra);
    // What follows the title in a compile error's trace line: a function's name gets ".m";
    // a program file's title is already its file's name.
    virtual const char* traceSuffix() const { return ".m"; }

    QalixProgram* engine() const { return engine_; }
    MachineContainr* code() const { return code_; }
    const char* title() const { return title_; }
    void setTitle(const char* title);
    const char* lineText() const { return line_; }
    // True once the line source answered that it has no more lines (a result below 1).
    bool sourceEnded() const { return sourceEnded_; }

    // --- lexer state the grammar reads and writes ---
    int32_t semanticValue = 0;
    double numberRe = 0.0;
    double numberIm = 0.0;
    std::string stringBuffer;
    int32_t currentLineNumber = 0;
    int32_t nextLineNumber = -1;
    int commandMode = 0;
    int capture = 0;
    int errorCount = 0;
    char tokenTextBuffer[64] = {};

protected:
    // Normalises the line in the buffer to end in CR LF and makes it current.
    const char* acceptLine();
    // Empties the line buffer; answers null, readLine's "no more lines".
    const char* clearLine() {
        line_[0] = 0;
        lineLength_ = 0;
        position_ = 0;
        return nullptr;
    }
    // Refuses the line in the buffer, longer than a line may be, whole: compiling
    // its first part would run half a statement. Reports "Line too long !" and
    // answers null.
    const char* refuseLongLine();
    // Cells of the table names are looked up in: the global table, or the running function's.
    SymbolTable* lookupTable() const;
    // The table and position of a code symbol index.
    SymbolEntry* entryOfIndex(int index, std::string* name) const;
    // Token of a scanned name (the function-file parser classifies its own way).
    virtual int classifyName(const char* name, bool followedByParen);

    QalixProgram* engine_ = nullptr;
    MachineContainr* code_ = nullptr;
    int codeIndex_ = 0;
    int traceWritten_ = 0;
    char title_[maxNameLength + 1] = {};

    LineSource lineSource_ = nullptr;
    void* lineContext_ = nullptr;
    bool sourceEnded_ = false;
    char line_[lineBufferBytes] = {};
    int32_t position_ = 0;
    int32_t tokenStart_ = 0;
    int32_t lineLength_ = 0;
    char lookAheadLine_[lineBufferBytes] = {};
    char nameBuffer_[maxNameLength + 1] = {};
    int newTarget_ = 0;  // the target just read is a name whose file failed to compile
    int matrixContext_ = 0;
    bool commaBefore_ = false;  // the token being read follows a comma skipped inside brackets
    int inBrackets_ = 0;
    int bracketDepth_ = 0;
    int lookupMode_ = 0;

    std::vector<int> parenStack_;
    int lastIndexedPosition_ = -1;
    int returnTable_[returnListMax + 1] = {};    // the row being read at depth 1
    int returnTargets_[returnListMax + 1] = {};  // the return list's targets, kept at its '='
    int relationStart_ = 0;
    int relationOpenAt_ = 0;
    int relationTarget_ = 0;
    bool relationOpen_ = false;
    std::vector<int> relationInputs_;
    std::vector<int> ifHeaders_;
    // Names this line's code stores as variables though the tables name something else by
    // them (a function, a built-in): the variable each refers to. Read later in the same
    // line, such a name is that variable, so the line's statements see their own stores.
    std::vector<std::pair<std::string, int>> lineTargets_;
    int lineTarget(const std::string& key) const;

    StatementKind pendingKind_ = StmtNone;
    int pendingTarget_ = 0;
    int pendingCodeAt_ = 0;

private:
    int tokenLoop();
    int scanParameters();
    bool skipContinuation();
    int scanName();
    int scanNumber();
    int scanString();
    int scanOperator(int c);
    // The paired token when the next character is one of `next`, else dflt.
    int lookAhead(const char* next, const int* tokens, int dflt);
    int semicolonInBrackets();
    // + and - inside brackets after a blank, comma or tab are signs, not operators.
    bool signForm() const;
    // ++ or -- inside brackets that begins the next element (its prefix form), not the
    // postfix form of the element before it.
    bool opensElement() const;
    LookupResult compileFunctionSource(const char* name, NumoFile* file, SymbolEntry** entry);
    bool isBlank(int c) const;
};

// The bison parser of the statement grammar (StatementGrammar.y).
int statementParse(YYParse* parser);
