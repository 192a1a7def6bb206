// QalixProgram - the engine object behind every engine handle.
//
// One engine owns every part of itself: parser, symbol tables, operand stack,
// value pools, frame stack, opcode router, module records and diary; it keeps
// the error state and traceback and carries out the exported operations
// (evaluate, script, abort, error text, values, options, callbacks). The
// handlers of opcodes whose bodies live in engine/core are methods of this
// class, declared from the opcode list (Opcodes.def) and spread over one .cpp
// file per mechanism; the library's built-ins are functions taking the engine,
// declared in the library's own headers, which this header never names. The
// run loop calls both alike through the opcode table.
//
// Threads: an engine runs on its caller's thread. Only the error word may be
// written from another thread (QalixAbort), so it is atomic. The "current
// engine" is per thread; the named switches of option 5 are process-wide.
#pragma once

#include "platform/classlib/VObject.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/EngineParts.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/ModuleApi.h"
#include "engine/core/ModuleRecord.h"
#include "numeng1.h"

class YYParse;
class DComplexVec;
class FftPlanCache;
class DoubleVec;
class DComplexGenMat;
class DoubleGenMat;
class IntVec;
class CallFrame;
class FrameStack;
class DatumStack;
class DoubleArrayStack;
class ComplexArrayStack;
class StackQalix;
class SymbolTable;
class SymbolEntry;
class QalixRouter;
class RelationManager;
class MachineContainr;
class NumericArray;
class DoubleArray;
class ComplexArray;
class NumoFile;
class DevIOList;
class UniformGenerator;
class NormalGenerator;
struct OpcodeEntry;
struct ForLoop;
struct RunState;
class DecodedCode;

class QalixProgram : public VObject {
public:
    static const VClass classInfo;
    const VClass* iam() const override { return &classInfo; }

    // Host callbacks: the fourteen kinds 0-12 and 15 (kept in slot 13).
    struct CallbackSlot {
        void* context = nullptr;
        void* function = nullptr;
    };
    static constexpr int callbackSlots = 14;
    static constexpr int detailBytes = 1025;
    static constexpr int nameBytes = 51;
    // The longest line a parser accepts with the CR LF it is given, and its NUL: a
    // statement of the full 511 characters keeps its line end when echoed.
    static constexpr int lineTextBytes = 516;

    // An engine with the given opcode table and built-in module (EngineParts.h).
    explicit QalixProgram(const EngineParts& parts);
    ~QalixProgram() override;
    QalixProgram(const QalixProgram&) = delete;
    QalixProgram& operator=(const QalixProgram&) = delete;

    // The engine last created on this thread; value code with no engine at hand uses it.
    static QalixProgram* current();

    // --- exported operations (EngineEvaluate.cpp, ValueRecord.cpp, EngineOptions.cpp, ErrorText.cpp) ---
    int evaluate(QalixValueRecord* out, int* result);
    int script(const char* text, const char* title, int firstLine, int run);
    void abort();
    int getErrorText(char* buf);
    // The text of an error into buf (QALIX_ERROR_TEXT_BYTES), also printed; answers 1.
    int writeErrorText(char* buf, int code, int operation, const std::string& detail, const std::string& name,
                       const std::string& trace);
    int getValue(int kind, char* name, void* out);
    int setValue(const char* name, const QalixValueRecord* rec);
    int setOption(int option, intptr_t value, const char* text);
    int setCallBack(int kind, void* context, void* function);

    // --- engine services other parts call (QalixProgram.cpp) ---
    void setErrorCode(int code);
    void printText(const char* text, int code = 1);
    void notifyDebugLine(const char* file, int line);
    void notifyPhase(const char* name, int phase);
    // While no line is followed (step mode off) calls tell a debugging host nothing, so they
    // cost what they do without one. The calls still open when the host comes to need them
    // (it asks for lines, a run stops on an error, a keyboard session starts) are told then,
    // outermost first, as their entries would have been: the entry with the line of the call
    // as the current line, then the entry's line notice; their leaving is told as they end.
    void tellOpenCalls();
    // A run stopped on an error (phase 3), the open calls told first.
    void notifyStopped();
    // Whether a call of callee tells a debugging host its entry as it begins.
    inline bool tellsCallOf(const SymbolEntry* callee) const;
    int yieldToHost();
    // A loop pass whose body reached no statement yield (a loop written on one line) yields
    // here, so the host can abort it within one pass.
    void yieldAfterPass(uint64_t yieldsBefore) {
        if (statementNotify != 0 && yieldCount == yieldsBefore) yieldToHost();
    }
    int requestGraphWindow(int a, int b, void* out);
    void hostCommand(int code);
    SymbolEntry* fillValueRecord(int which);
    void debugBreak();
    void resetStacks();
    // Starts a new evaluation or script: error state, trace and print list emptied.
    void resetForRun();
    // The callback pair of a kind (0-12, 15), or null for a kind that does not exist.
    const CallbackSlot* callback(int kind) const;
    // The detail text becomes text, cut to fit.
    void setDetail(const char* text);
    // Registers record 0, the built-in module the engine was made with (the graphics
    // module), and enters its command names.
    void registerBuiltinModule();
    // The variable names of table, sorted, each followed by "\n"; stops at a whole name
    // within a host's name-list buffer (QALIX_NAME_LIST_BYTES).
    void listVariableNames(char* buf, SymbolTable* table);
    // The table a host's lookups and stores address: the current table (a callback from
    // inside a function sees its locals), or the workspace when the host asked for it.
    SymbolTable* hostTable() const { return hostWorkspace != 0 ? globalTable.get() : currentTable; }
    // Every relation goes (clear).
    void resetRelations();
    // A host or module stored var: its relation goes and the relations reading it follow
    // (a host's store made while they recompute, after them: see RelationManager).
    // Answers the error a recomputation raised (0 for none), which then stands for
    // QalixGetError; an error that stood before the store stands again when none did.
    int relationsAfterStore(const SymbolEntry* cell, bool fromHost = false);
    // A statement stored a workspace variable without relation words of its own (a for
    // loop's variable, a variable read from a file): as after an assignment, its relation
    // goes and the relations reading it follow; an error of theirs is the statement's.
    void variableStored(const SymbolEntry* variable);
    // An error and everything its text is made of, set aside while other work runs.
    struct SetAsideError {
        int code = 0;
        int operation = 0;
        std::string detail;
        std::string name;
        std::string trace;
    };
    // The error standing now (code 0 for none), cleared from the engine.
    SetAsideError takeError();
    // The error set aside stands again, unless another error stands by now.
    void restoreError(SetAsideError& error);
    // The failure of the relations a host's store recomputed while a run was in progress (a
    // store served between two of its statements): the store's own, so the run goes on.
    // QalixGetError describes it while the run has no error of its own; the next store and
    // the next run forget it.
    SetAsideError hostStoreFailure;
    // A host's store into the target of the relation whose code runs now comes after that
    // run: its value is kept here (array null: the empty value) and replaces the one the run
    // assigns.
    struct KeptStore {
        int var = 0;
        NumericArray* array = nullptr;
    };
    KeptStore keptStore;
    // After the relation of var ran: a store kept for var takes its place; whether one did.
    bool putBackKeptStore(int var);
    // A host's store over the name of a function, built-in or constant acts between two
    // statements of the top level: the run in progress goes on with what its code was
    // compiled against, while a run begun afterwards (a relation's recomputation, the next
    // evaluation) reads the variable there. Runs are numbered, codeRun the one in progress;
    // the entries a store replaced during a run are kept with that run's number.
    uint64_t codeRuns = 0;
    uint64_t codeRun = 0;
    std::unordered_map<int, uint64_t> keptMeanings;
    // Whether the running code goes on with the entry at global index, which a host's store
    // replaced while it ran.
    bool keepsMeaning(int index) const {
        if (keptMeanings.empty()) return false;
        const auto kept = keptMeanings.find(index);
        return kept != keptMeanings.end() && kept->second == codeRun;
    }
    // A host's value (array null: the empty value) becomes cell's.
    void placeHostValue(SymbolEntry* cell, NumericArray* array);
    // A module function named "ddechanged", when one is loaded, hears the name of the
    // global variable var: after a host stored it and after a relation's update of it.
    void announceChange(int var);
    // Whether the display word now running holds back the display of cell: a relation
    // statement's own display of its target, which waits for the statement's last run
    // (RelationManager::holdsDisplay); otherwise the display is noted as made.
    bool holdsRelationDisplay(const SymbolEntry* cell);
    // The global variable var is displayed as a statement's display word shows it.
    void showVariable(int var);
    // After a store of var whose relations failed: the definition whose closing word comes
    // next (a relation statement's own) enters all the same.
    void defineAfterFailedStore(int var);
    // A relation-remove word's variable and code, kept until the statement's propagation word
    // finds its store made (a failed store leaves the relation in force).
    struct RelationRemoval {
        int var = 0;
        const MachineContainr* code = nullptr;
    };
    RelationRemoval relationRemoval;
    // The global index of the variable a local index names when `global` tied that local of
    // the running call to it; 0 for a local of its own.
    int tiedGlobalIndex(int localIndex) const;
    // The position of the entry named "ddechanged" (-1 for none), looked up again only when
    // the global table's change stamp moved.
    int changeHookPosition();
    int changeHookPosition_ = -1;
    uint64_t changeHookStamp_ = 0;

    // --- owned parts: made by the constructor (null when memory ran out), destroyed in a
    //     fixed order by the destructor (frames before the tables and stacks they refer to) ---
    std::unique_ptr<YYParse> parser;
    std::unique_ptr<FrameStack> frameStack;
    std::unique_ptr<StackQalix> operandStack;
    std::unique_ptr<SymbolTable> globalTable;
    std::unique_ptr<QalixRouter> router;
    // Module records: record 0 is the built-in module, kept here as the engine was given it.
    std::unique_ptr<std::vector<ModuleRecord>> modules;
    ModuleRecord builtinModule;
    std::unique_ptr<UniformGenerator> uniformGenerator;
    std::unique_ptr<NormalGenerator> normalGenerator;
    std::unique_ptr<NumoFile> diaryFile;
    // The transforms' work vector; fft may replace it through its address, so it stays a
    // plain pointer the destructor deletes.
    DComplexVec* transformCache = nullptr;
    // Fourier plans of other lengths, a few per engine within a memory bound.
    std::unique_ptr<FftPlanCache> planCache;
    // The numbered devices (files, serial ports, instruments, WAVE files); made by the
    // library at the first device call with the deleter that knows their type, closed
    // first when the engine ends.
    std::unique_ptr<DevIOList, void (*)(DevIOList*)> devices{nullptr, nullptr};
    // The table of the services modules call back into (ModuleApi.h).
    ModuleApi services;
    // The relations t := e between global variables.
    std::unique_ptr<RelationManager> relations;
    // Set while relations exist: the relation words in compiled code then act instead of
    // being stepped over.
    bool relationsLive = false;

    // --- pools: cells and arrays come from and go back to these ---
    std::unique_ptr<DatumStack> cellPool;
    std::unique_ptr<DoubleArrayStack> realPool;
    std::unique_ptr<ComplexArrayStack> complexPool;

    // --- the running code: what the run loop and the handlers read and move ---
    MachineContainr* runningCode = nullptr;
    int32_t* runningWords = nullptr;
    int programCounter = 0;
    // The opcode last run (negative: a command entry's position), named in error lines.
    int currentOperation = 0;
    const OpcodeEntry* opcodeTable = nullptr;
    int opcodeCount = 0;
    // The operand stack and symbol table of the innermost frame (the global ones outside calls).
    StackQalix* currentStack = nullptr;
    SymbolTable* currentTable = nullptr;
    // Frames, scripts and evaluated texts entered; bounded by the frame limit (error 30).
    int callDepth = 0;
    // Keyboard sessions open (each runs on an operand stack of its own).
    int keyboardSessions = 0;
    int currentLine = 0;
    char currentLineText[lineTextBytes] = {};
    // Set while an evaluation (or a keyboard session) runs: a nested QalixEvaluate refuses.
    int evaluating = 0;
    // Cells queued for display by assignments; refers to cells, owns none.
    std::unique_ptr<std::vector<SymbolEntry*>> printList;
    // The value record of the last assignment, handed to the host by QalixEvaluate.
    QalixValueRecord valueRecord = {};

    // --- the error state: the code (atomic: QalixAbort writes it from any thread), its
    //     detail text, the names it mentions and the traceback ---
    std::atomic<int> errorCode{0};
    char detailText[detailBytes] = {};
    // A 50-character function name and its ".m".
    char traceName[nameBytes + 2] = {};
    char errorName[nameBytes] = {};
    std::string traceText;

    // --- options the host sets (QalixSetOption) and the display state ---
    int stepMode = 1;
    int caseWord = 1;
    int indexBase = 1;
    int displayDigits = 6;
    int echoFlag = 0;
    int randomDistribution = 0;
    // The yield and debug-line callbacks are called at each statement.
    int statementNotify = 0;
    // The host's lookups and stores go to the workspace also while a function runs.
    int hostWorkspace = 0;
    // Counts the host's yields, so a loop pass knows whether its body yielded.
    uint64_t yieldCount = 0;
    int displayMode = 1;
    int compactFlag = 0;
    int diaryOn = 0;
    // The diary's file name, a path as the diary command gave it.
    std::string diaryName = "numora.dry";

    // --- host callbacks, by kind (see callback()) ---
    CallbackSlot callbacks[callbackSlots];

    // --- constants: the engine's NaN (quiet, sign bit set) and infinity, made before the
    //     constants are entered ---
    double nanValue = 0.0;
    double infValue = 0.0;

    // --- opcode handlers: one method per engine-method handler of the opcode list, whose
    //     comments say what each does; the bodies live in engine/core by mechanism ---
#define OPCODE_METHOD(handler) void handler(int argument);
#include "engine/core/Opcodes.def"
    // A library built-in as a table row's handler (the library's table names it
    // &QalixProgram::builtin<&opName>), so the run loop calls every row the same way.
    template <void (*handler)(QalixProgram& engine, int argument)>
    void builtin(int argument) {
        handler(*this, argument);
    }

    // --- run loop, code words, operand routines, value factories (RunLoop.cpp, Operands.cpp, Factories.cpp) ---
    // Factories the symbol tables, pools and value record call (declared first; bodies in ValueFactories.cpp,
    // the remaining factories of the set go beside them).
    SymbolEntry* newCell();
    SymbolEntry* newValueCell(int kind, NumericArray* array, bool global);
    SymbolEntry* newMatrixCell(int kind, int rows, int cols, bool complex, bool global);
    SymbolEntry* newScalarCell(int kind, double x, bool global);
    SymbolEntry* newComplexScalarCell(int kind, double re, double im, bool global);
    SymbolEntry* newStringCell(int kind, const char* text, bool global);
    void freeCellValue(SymbolEntry* cell);
    bool releaseCell(SymbolEntry* cell);
    DoubleArray* newRealMatrix(int rows, int cols);
    // For makers that write every element: not zero-filled first.
    DoubleArray* newRealMatrixUnfilled(int rows, int cols);
    DoubleArray* newRealMatrixFromData(const double* data, int rows, int cols);
    ComplexArray* newComplexMatrix(int rows, int cols);
    void freeMatrix(NumericArray* array);
    // Run loop (RunLoop.cpp): runs the running code from start; answers the word that ended it.
    int run(int start);
    // The word at index of container (the running code when null); -1 reads the next word.
    int codeWord(int index, const MachineContainr* container = nullptr);
    // Reads a symbol word: >= 0 a position of the global table, < 0 of the current table.
    SymbolEntry* nextOperandCell();
    // Copies the next blank-separated word of a parameter value into buf (limit + 2 bytes).
    int commandWord(const NumericArray* value, int start, int end, char* buf, int limit);
    // Runs the row of an opcode number taken from a command entry.
    void dispatchOpcode(int opcode);

    // Operand routines (Operands.cpp).
    int takeBinaryOperands(SymbolEntry*& left, SymbolEntry*& right, SymbolEntry*& result, int mode);
    int takeElementwiseOperands(SymbolEntry*& left, SymbolEntry*& right, SymbolEntry*& result, int mode);
    int takeSameSizeOperands(SymbolEntry*& left, SymbolEntry*& right, SymbolEntry*& result, int mode);
    int resultKindOf(const SymbolEntry* left, const SymbolEntry* right, SymbolEntry* result);
    int takeUnaryOperand(SymbolEntry*& operand, SymbolEntry*& result);
    int takeUnaryOperandFresh(SymbolEntry*& operand, SymbolEntry*& result);
    void pushResultReleaseTwo(SymbolEntry* left, SymbolEntry* right, SymbolEntry* result);
    void pushResultReleaseOne(SymbolEntry* operand, SymbolEntry*& result);
    int checkArgCount(int min, int max);
    void padWithEmpty(int& count, int bound);
    void topOperandSize(SymbolEntry*& cell, NumericArray*& value, int& elements);
    bool rejectUndefined(SymbolEntry* cell);
    void noteCellName(const SymbolEntry* cell);
    // An operand is the value its variable held when the expression read it. A read pushes
    // the variable's own cell, marked (SymbolEntry::READ_WAITING), so a read costs nothing
    // more; a store into a marked variable first turns each read of it still waiting on an
    // operand stack into a temporary sharing the array it read, which the store then leaves
    // (or copies before writing in place). Every store into a variable calls keepReadValues
    // before it changes the value; the top ownOperands cells of the current stack are the
    // store's own operands, the target among them, and stay as they are. (A for loop calls it
    // once, before its first pass: what waits under a pass is what waited when it began.)
    inline void pushRead(SymbolEntry* variable);
    inline void keepReadValues(SymbolEntry* variable, int ownOperands = 0);
    // keepReadValues's parts: whether a read can wait anywhere but among the store's own
    // operands (a marked variable keeps its mark while none can), and the detaching itself.
    inline bool readsMayWait(int ownOperands) const;
    void detachReads(SymbolEntry* variable, int ownOperands);
    bool hasZeroImaginary(const NumericArray* array) const;
    // 0-based positions of an index value; count and maxPos get the smallest and largest.
    std::vector<int> indexPositions(const SymbolEntry* cell, int& count, int& maxPos, int& isMask, bool vectorOnly);

    // Remaining value factories (Factories.cpp).
    DoubleArray* newFilledRealMatrix(int rows, int cols, double x);
    DoubleArray* newRealScalar(double x);
    DoubleArray* newRealMatrixCopy(const NumericArray* array);
    ComplexArray* newFilledComplexMatrix(int rows, int cols, double re, double im);
    ComplexArray* newComplexScalar(double re, double im);
    // rows x cols elements taken in order from a kit vector (missing elements stay 0), or null.
    DoubleArray* newRealMatrixFromArray(const DoubleVec& v, int rows, int cols);
    ComplexArray* newComplexMatrixFromArray(const DComplexVec& v, int rows, int cols);
    // A copy of a kit complex matrix, or null.
    ComplexArray* newComplexMatrixCopy(const DComplexGenMat& m);

    // --- end of run loop section ---

    // --- sizes and counts (Operands.cpp) ---
    // The one way a double becomes a size, index or count: truncated toward zero; false for NaN,
    // infinities and magnitudes above limit.
    static bool checkedCount(double x, int64_t limit, int64_t& out);
    // --- end of sizes and counts section ---

    // --- frames, control flow, calls, scripts (ControlFlow.cpp, FrameStack, CallFrame, KeyboardFrame) ---
    void forNone(int header);
    // The for loop whose header word is at header: begun (its range run and checked), then
    // a pass for each column of the range, each running the body, then ended.
    void forColumns(int header);
    // Runs the range and fills loop; false (range released, counter at the code after the
    // loop, perhaps an error set) when there is no pass to run.
    bool beginFor(int header, ForLoop& loop);
    // Writes the next column into the loop variable, its relations following as after an
    // assignment; false when the columns are done or the variable could not take it or a
    // relation reading it failed (error set).
    bool startPass(ForLoop& loop);
    bool takeColumn(ForLoop& loop);
    // Releases the range and its alias.
    void endFor(ForLoop& loop);
    // A for loop's a:s:b range is stepped through rather than made: beginFor names the
    // place where the range word that ends its range code returns (code and at), and that
    // word, running there, records its start, step and count and pushes cell, which holds
    // nothing, instead of the row.
    struct RangeSteps {
        const MachineContainr* code = nullptr;
        int at = -1;
        const SymbolEntry* cell = nullptr;
        double start = 0;
        double step = 0;
        int count = 0;
    };
    RangeSteps rangeSteps;
    // For the range word: true when it ends a for loop's range code, which then takes start,
    // step and count (count >= 1) as a stepped range in result's place.
    bool takeRangeSteps(const SymbolEntry* result, double start, double step, int count);
    // Runs a program text statement by statement (scripts, QalixScript).
    void runFile(const char* text, const char* name, int firstLine);
    // Runs code from word 0 with StepMode off, then restores counter, code and StepMode.
    int runCodeInPlace(MachineContainr* code);
    // Scripts, evaluated text and nested compiles raise the call depth like a frame;
    // false (error 30 set) when that would pass the frame limit.
    bool enterNesting();
    void leaveNesting();
    // --- end of frames section ---

    // --- evaluated text (EvaluatedText.cpp) ---
    // Runs the first line of text as statements (values shown, not delivered), echo off,
    // and restores the running state; answers 0, the error code tells how it went.
    int evalText(const char* text);
    // --- end of evaluated text section ---

    // --- calls by name (NamedCall.cpp) ---
    // Calls entry (a built-in or a function) on the nargs operands on top of the current stack
    // as a compiled call of its kind would, with callNamed's counts and results.
    void callMeaning(SymbolEntry* entry, int nargs, int nargout);
    // Calls the operator, built-in or function name (up to 512 characters; looked up by its
    // first 50) on the nargs operands on top of the current stack, first argument deepest;
    // leaves the outputs asked for with output 1 on top, and one value (undefined when the
    // callee gave none) when nargout is 0 or 1. Errors 2, 3 and 15 as feval sets them.
    void callNamed(const char* name, int nargs, int nargout);
    // The module service: calls name on copies of the *nargin cells of args (at most 50) and
    // moves its first nargout outputs (at most 50) into the cells of outs; the operand stack
    // and the display list end as they were, and so does the operation an error names when
    // the call succeeds (a later error is the calling command's, not the callee's).
    void callByName(const char* name, int* nargin, SymbolEntry** args, int nargout, SymbolEntry** outs);
    // --- end of calls by name section ---

    // --- function modules (ModuleLoading.cpp) ---
    // The record of a module name (case-blind) from record first on, or -1.
    int findModule(const char* name, int first) const;
    // Enters the names of a module's name table as module functions of record.
    void installModuleNames(int record, const char* const* names);
    // Loads <word>.so from the module path as a new record; false when the command ends
    // (already loaded, or an error set).
    bool loadModule(const std::string& word);
    void clearModule(const std::string& word);
    void listModule(const std::string& word);
    // Calls a module function: request outputs (1000 + m: all it gives, -1: none kept),
    // inCount inputs popped from the stack, or the single cell when not null.
    void callModuleFunction(SymbolEntry* entry, int request, int inCount, SymbolEntry* single);
    // Module calls running below the current handler; nothing is unloaded under them.
    int moduleCalls = 0;
    // --- end of function modules section ---

    // --- hot paths of the run loop (RunLoopInline.h, RunLoop.cpp, CoreOpcodes.cpp, pools) ---
    // Inline forms of codeWord(-1) and nextOperandCell() for handlers that run in every
    // statement; bodies in RunLoopInline.h, which those files include.
    inline int32_t nextCodeWord();
    inline SymbolEntry* nextCell();
    // The cell a symbol word names (global from 0 up, local below 0), or null outside its table.
    inline SymbolEntry* symbolCell(int32_t word) const;
    // releaseCell for the hot paths: a temporary value cell goes straight back to the pools.
    inline void releaseTemporary(SymbolEntry* cell);
    // freeMatrix without the virtual class query for the common real array.
    inline void recycleArray(NumericArray* array);
    // newScalarCell(DARRAY, x, false) drawn straight from the pools.
    inline SymbolEntry* newScalarTemporary(double x);
    // A real 1 x 1 array (its element not set) for a variable to hold, or null.
    inline DoubleArray* newScalarArray();
    // The common cases of the constant, arithmetic and assign rows; false outside them.
    inline bool pushRealConstant(const int32_t* words, uint32_t size, int& pc);
    inline bool scalarArithmetic(int argument);
    // With unqueued given and the print list empty, a held target is not queued but handed
    // back there, for a caller that will record it itself.
    inline bool assignRealScalar(int argument, SymbolEntry** unqueued = nullptr);
    inline bool assignRealScalarCells(SymbolEntry* target, SymbolEntry* value, int operands, SymbolEntry** unqueued);
    // assignRealScalarCells for a target whose reads may wait (keepReadValues first), out of
    // line so that the common case keeps nothing across a call (RunLoop.cpp).
    bool assignAfterReads(SymbolEntry* target, SymbolEntry* value, int operands, SymbolEntry** unqueued);
    // fillValueRecord(0) for a statement that assigned one real variable; false outside it.
    inline bool recordQueuedVariable();
    inline bool recordVariable(const SymbolEntry* cell);
    inline bool recordVariable(const SymbolEntry* cell, const SymbolTable* locals);
    // Whether a call of callee runs a compiled user function's body (no module function, no
    // function file still to compile).
    // shadow: the running code's shadowMask (a callee a variable may take the place of goes
    // the general way).
    inline bool runsCompiledBody(const SymbolEntry* callee, uint32_t shadow) const;
    // startPass for a real loop variable of its own; false, nothing touched, otherwise.
    inline bool startPassInPlace(ForLoop& loop);
    // scalarArithmetic's result when both operands are held (RunLoop.cpp).
    void pushFreshScalar(SymbolEntry* left, SymbolEntry* right, double z, uint32_t stringFlag);
    // How the run loop runs each row (RunLoop.cpp): its handler called, or one of the
    // inline forms above when the row's handler and argument are the ones they stand for.
    uint8_t inlineWords[256] = {};
    void classifyInlineWords();
    // Makes the decoded form of code for the run loop; null without code or memory.
    const DecodedCode* decodeCode(MachineContainr* code);
    // One word of the running code at pc, run the general way (everything the run loop's
    // inline cases leave): false, with the result to return, when the run ends.
    bool runWord(RunState& st, int& pc, int32_t& result);
    // A call of a user function in two halves around the run of its body, so that the run loop
    // may run the body itself (ControlFlow.cpp). beginCall reads the call's words, pushes the
    // callee's frame and switches to it, keeping the caller's error-trace name in savedTrace
    // (sizeof traceName bytes); null when no body is to run (a module function ran, or an
    // error is set). finishCall hands the outputs back, or appends the traceback line on an
    // error, tells a debugging host the call is left when its entry was told, and pops the frame.
    CallFrame* beginCall(char* savedTrace);
    // The function a name names now, for a call whose callee clear or a compile removed;
    // null with error 11 when the name names no function any more.
    SymbolEntry* definitionNow(SymbolEntry* removed, int symbolWord);
    // --- what a name means when its statement runs (NameMeaning.cpp) ---
    // The table the running code's names are looked up in: the running call's own for a
    // function body or a keyboard line held in a function, else the workspace's.
    SymbolTable* namesTable() const;
    // The flag (SymbolEntry::NAME_SHARED or LOCAL_SHARED) that marks an entry a variable of
    // that table may take the place of; 0 for a function body none of whose names is a name
    // a function's variable shares with such an entry (its calls' tables can hold no variable
    // in any entry's place), so its reads of constants, built-ins and functions ask nothing.
    inline uint32_t shadowMask() const;
    // The same for code (the running code's, null for none).
    inline uint32_t shadowOf(MachineContainr* code) const;
    // shadowOf's answer for a function body, worked out again because the names functions'
    // variables have changed since it was kept.
    uint32_t workOutLocalShadow(MachineContainr* code) const;
    // The name of a cell of the global or the current table, or null.
    const std::string* nameOfCell(const SymbolEntry* cell) const;
    // The variable that takes the place of entry (a function, built-in or constant the
    // running code names) because it holds a value now; null when none does. A relation's
    // expression reading it reads it as an input.
    SymbolEntry* variableInPlaceOf(const SymbolEntry* entry);
    // What the name key means beside a variable: its function (compiled from its file when
    // needed), built-in or constant; null when it means none of them.
    SymbolEntry* meaningBeside(const std::string& key);
    // The same for the name of a variable cell without a value; an entry filled in place by
    // a library (a function where a variable was named) means itself.
    SymbolEntry* meaningOfCell(const SymbolEntry* cell);
    // A variable read where its name was compiled as a call: the variable itself (no
    // argument) or its elements (one or two subscripts, on the stack) where the call's result
    // would be; more subscripts are error 7, more than one output error 31.
    void readAsVariable(SymbolEntry* variable, int nargin);
    void readCalledVariable(SymbolEntry* variable, int nargout, int nargin);
    // A call of a name compiled as a variable: the variable's elements when it holds a value,
    // else a call of what the name means now (error 11 when nothing).
    void callName(SymbolEntry* cell, int nargout, int nargin);
    // opCommand's part for a built-in a variable may take the place of: true when the variable
    // was read in its place (its call words stepped over).
    bool builtinNamesVariable(SymbolEntry* builtin);
    // An indexed read of a variable without a value: the name's meaning called on the
    // subscripts (a constant indexed). False, nothing touched, when it means nothing else.
    bool callInsteadOfIndex(SymbolEntry* cell);
    // A relation's expression read variable as the name of a function, built-in or constant.
    void noteInputRead(const SymbolEntry* variable);
    // A store shows a global variable that was removed: its name's functions and constants
    // are marked again.
    void revealVariable(const SymbolEntry* variable);
    // A new variable of name in table, undefined: in a running call's table (load, global, a
    // keyboard line or a host's store while the call runs) a variable of the call's own, its
    // name joining the function's (CallFrame::addLocal); null when no running call has that
    // table or memory runs out.
    SymbolEntry* enterVariable(SymbolTable* table, const char* name);
    // revealVariable when the store about to clear variable's removed flag finds it set.
    inline void showing(const SymbolEntry* variable);
    struct MeaningCache {
        uint64_t stamp = 0;
        std::unordered_map<std::string, SymbolEntry*> entries;
    };
    MeaningCache meaningCache_;
    // beginCall's second half, for a callee that runsCompiledBody, its call words read.
    CallFrame* enterBody(SymbolEntry* callee, int symbolWord, int nargout, int nargin, char* savedTrace);
    // Whether the operand stack holds a call's nargin arguments; error 23 when not.
    bool argumentsOnStack(int nargin);
    void finishCall(CallFrame* frame, const char* savedTrace);
    // The line notice of a call's entry: where the callee lives, and its first line. At the
    // entry itself a function whose file is gone switches step mode off; told later, it
    // tells no line.
    void tellEntryLine(const CallFrame& frame, bool atEntry);
    // Set while tellOpenCalls tells: a host that asks for lines from one of its notices
    // starts no second telling.
    bool tellingCalls = false;
    // Puts the pending operands on the operand stack (on an error the scalars are dropped).
    void settle(RunState& st, bool dropScalars);
    // The end of the body of the innermost call a run runs itself: the call finishes and the
    // caller's code comes back, its counter in programCounter; false (the run stopped) on an
    // error. endCallAfterWord is the same after runWord ended a level; false also when the
    // level was the run's own.
    bool endCall(RunState& st, int32_t& result);
    bool endCallAfterWord(RunState& st, int32_t& result);
    // The end of a run stopped by an error, its own loops and calls ended in order; answers false.
    bool stopRun(RunState& st, int32_t& result);
    // The innermost loop of the run takes its next pass (when another is wanted and there is
    // one), or ends, the counter going to the body or past the loop.
    void passOrEnd(RunState& st, bool another);
    // Length of the name fillValueRecord last wrote into valueRecord.name (which then holds
    // exactly that name, zero-padded); -1 when anything else may have written the name since.
    int recordNameLength = -1;
    // --- end of hot path section ---

    // --- numerics-kit factories and the bind opcode (KitFactories.cpp, BindOpcode.cpp) ---
    // Arrays made from numerics-kit matrices, from the pools; null when the shape is too large.
    DoubleArray* newRealMatrixFromKitMatrix(const DoubleGenMat& m);
    // Element (i, j) is m(rows[i], cols[j]) (0-based); a position outside m gives 0, as the kit's pick.
    DoubleArray* newRealMatrixFromPick(const DoubleGenMat& m, const IntVec& rows, const IntVec& cols);
    ComplexArray* newComplexMatrixFromPick(const DComplexGenMat& m, const IntVec& rows, const IntVec& cols);
    // A complex copy of a real kit matrix, imaginary parts 0.
    ComplexArray* newComplexMatrixFromReal(const DoubleGenMat& m);
    // --- end of numerics-kit factories and bind section ---
};

// The engine-wide named switches of option 5 (process-wide, atomic).
namespace EngineSwitches {
constexpr int rowColMulOK = 1;
constexpr int enginePrint = 2;
// The current switch bits.
int flags();
bool isSet(int flag);
// Sets (value != 0) or clears the switch of that name; false for an unknown name.
bool setNamed(const char* name, int value);
}  // namespace EngineSwitches
