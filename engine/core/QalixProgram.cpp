/*
 * Sets up one engine and gives it back to the system: the constructor builds the random
 * generators, the value pools, the operand and frame stacks, the global symbol table, the parser,
 * the router, the relation manager, the module list and the diary file, then registers the
 * built-in module and takes the opcode table from the router. Parts whose allocation fails stay
 * null, and later steps test for that. The destructor takes the parts down in a fixed order:
 * devices and frames go first, and modules are closed before their libraries are deleted. Between
 * runs, resetForRun clears the error state, and the callback helpers forward events to the host's
 * function slots.
 */
#include "engine/core/QalixProgram.h"
#include "engine/core/YYParse.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "common/NumoFile.h"
#include "engine/core/ComplexArrayStack.h"
#include "engine/core/DatumStack.h"
#include "engine/core/FrameStack.h"
#include "engine/core/DoubleArrayStack.h"
#include "engine/core/ModuleServices.h"
#include "engine/core/QalixRouter.h"
#include "engine/core/RelationManager.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"
#include "platform/numerics/DComplexVec.h"
#include "platform/numerics/FftPlanCache.h"
#include "platform/numerics/KitBlocks.h"
#include "platform/numerics/NormalGenerator.h"
#include "platform/numerics/UniformGenerator.h"
#include "platform/system/DebugOutput.h"
#include "platform/system/DynamicLibrary.h"

// Registers the class under its name with a factory, its size and VObject as its base.
const VClass QalixProgram::classInfo("QalixProgram", vclassFactory<QalixProgram>(), sizeof(QalixProgram),
                                     {&VObject::classInfo});

namespace {

// The engine last created on each thread.
thread_local QalixProgram* currentEngine = nullptr;

// Allocation failures leave a member null; nothing else reports them.
template <typename T, typename... Args>
T* make(Args&&... args) {
    // Any exception, whether from allocation or from the constructor, becomes a null result.
    try {
        return new T(std::forward<Args>(args)...);
    } catch (...) {
        return nullptr;
    }
}

// Kinds 0 to 12 keep their own slot and kind 15 uses slot 13. Every other kind gives -1, which
// callback() turns into null.
int slotOfKind(int kind) {
    if (kind >= 0 && kind <= 12) return kind;
    if (kind == 15) return 13;
    return -1;
}

}  // namespace

// Returns the engine most recently constructed on the calling thread, or null once that engine has
// been destroyed.
QalixProgram* QalixProgram::current() { return currentEngine; }

QalixProgram::QalixProgram(const EngineParts& parts) : builtinModule(parts.builtinModule) {
    uniformGenerator.reset(make<UniformGenerator>());
    normalGenerator.reset(make<NormalGenerator>());
    currentEngine = this;

    ModuleServices::fill(services);

    // With indexBase 1, indexPositions subtracts 1 from each index, so positions are 1-based in
    // the language.
    stepMode = 1;
    caseWord = 1;
    indexBase = 1;
    displayDigits = 6;
    echoFlag = 0;
    randomDistribution = 0;
    evaluating = 0;
    statementNotify = 0;

    frameStack.reset(make<FrameStack>(this));
    realPool.reset(make<DoubleArrayStack>(this));
    complexPool.reset(make<ComplexArrayStack>(this));
    cellPool.reset(make<DatumStack>(this));
    // No SIGFPE handler is installed: floating-point traps are masked on this
    // platform, and a handler that returns into a faulting integer division
    // would run the instruction again forever.
    operandStack.reset(make<StackQalix>(this));
    globalTable.reset(make<SymbolTable>(this, SymbolTable::GLOBAL_TABLE));
    // The global table is the starting scope, and resetStacks sets it again before each run.
    currentTable = globalTable.get();
    parser.reset(make<YYParse>(this));
    router.reset(make<QalixRouter>(this, parts.opcodes));
    relations.reset(make<RelationManager>(this));
    modules.reset(make<std::vector<ModuleRecord>>());
    printList.reset(make<std::vector<SymbolEntry*>>());

    diaryOn = 0;
    diaryFile.reset(make<NumoFile>());
    displayMode = 1;
    compactFlag = 0;

    // Needs the module list and the services filled above; when the module list is null it does
    // nothing.
    registerBuiltinModule();

    // If the router could not be made, opcodeCount and opcodeTable keep their defaults.
    if (router != nullptr) {
        opcodeCount = router->opcodeCount();
        opcodeTable = router->table();
    }
    classifyInlineWords();
    resetStacks();
    // A raw pointer owned by the engine and deleted by the destructor.
    transformCache = make<DComplexVec>();
    planCache.reset(make<FftPlanCache>());
}

QalixProgram::~QalixProgram() {
    // Frees the kept matrix first, before the pools that other parts use are gone.
    if (keptStore.array != nullptr) freeMatrix(keptStore.array);
    // Devices close while the engine's output still works: instrument failures print.
    devices.reset();
    // Frames left by a run that never returned refer to tables and stacks deleted below.
    frameStack.reset();
    // Clears the stack's cells while the pools that take them back still exist.
    if (operandStack != nullptr) operandStack->clear();
    operandStack.reset();
    currentStack = nullptr;
    globalTable.reset();
    currentTable = nullptr;
    parser.reset();
    router.reset();
    printList.reset();
    delete transformCache;
    transformCache = nullptr;
    planCache.reset();
    // Each module's close hook runs with the engine still in place. The library is then deleted
    // unless the handle is 0 or the built-in marker.
    if (modules != nullptr) {
        for (ModuleRecord& m : *modules) {
            if (m.close != nullptr) m.close(this);
            if (m.handle != 0 && m.handle != ModuleRecord::builtinHandle)
                delete reinterpret_cast<numora::DynamicLibrary*>(m.handle);
        }
    }
    modules.reset();
    relations.reset();
    cellPool.reset();
    realPool.reset();
    complexPool.reset();
    if (diaryFile != nullptr) diaryFile->close();
    diaryFile.reset();
    uniformGenerator.reset();
    normalGenerator.reset();
    // The large blocks this thread kept for reuse go back to the system with the engine.
    KitBlocks::trim();
    // Another engine made later on this thread stays current.
    if (currentEngine == this) currentEngine = nullptr;
}

// The record is added even when init returns 0, so the destructor still calls its close hook.
// Names are installed at position 0 only when init succeeds.
void QalixProgram::registerBuiltinModule() {
    if (modules == nullptr || builtinModule.init == nullptr) return;
    ModuleRecord record = builtinModule;
    record.handle = ModuleRecord::builtinHandle;
    modules->push_back(record);
    services.context = this;
    services.instance = nullptr;
    const char* const* names = nullptr;
    if (record.init(&services, &names) == 0) return;
    // Empty names (the graphics module's commands 8 and 17) are reached by opcode only.
    installModuleNames(0, names);
}

void QalixProgram::resetStacks() {
    currentStack = operandStack.get();
    if (currentStack != nullptr) currentStack->clear();
    currentTable = globalTable.get();
}

// Each run gets a new number from codeRuns, so the first run is 1.
void QalixProgram::resetForRun() {
    hostStoreFailure = SetAsideError();
    currentOperation = 0;
    errorCode = 0;
    detailText[0] = '\0';
    traceName[0] = '\0';
    errorName[0] = '\0';
    currentLine = 0;
    traceText.clear();
    callDepth = 0;
    // A relation statement an earlier run's error stopped is open no more, nor a removal a
    // failed store left waiting.
    if (relations != nullptr) relations->closeStatements();
    relationRemoval = {};
    codeRun = ++codeRuns;
    keptMeanings.clear();
}

// Code 0 clears the error without logging, and any other code is written to the debug output.
void QalixProgram::setErrorCode(int code) {
    errorCode = code;
    if (code != 0) numora::debugPrintf("SetErrorCode: %d\r\n", code);
}

void QalixProgram::abort() {
    // Only the atomic store: safe from any thread while a run is in progress.
    errorCode = errorAbort;
}

// Null becomes the empty string, and longer text is truncated to the buffer.
void QalixProgram::setDetail(const char* text) {
    std::snprintf(detailText, sizeof detailText, "%s", text != nullptr ? text : "");
}

// Kinds 13, 14 and any kind outside 0 to 15 give null.
const QalixProgram::CallbackSlot* QalixProgram::callback(int kind) const {
    int slot = slotOfKind(kind);
    return slot < 0 ? nullptr : &callbacks[slot];
}

// Needs both a function and a context, unlike the other notifiers, and passes null as the second
// argument.
void QalixProgram::printText(const char* text, int code) {
    const CallbackSlot& s = callbacks[QalixPrint];
    if (s.function == nullptr || s.context == nullptr || text == nullptr) return;
    reinterpret_cast<QalixPrintFn>(s.function)(code, nullptr, text, s.context);
}

void QalixProgram::notifyDebugLine(const char* file, int line) {
    const CallbackSlot& s = callbacks[QalixDebugLine];
    if (s.function != nullptr) reinterpret_cast<QalixDebugLineFn>(s.function)(file, line, s.context);
}

void QalixProgram::notifyPhase(const char* name, int phase) {
    const CallbackSlot& s = callbacks[QalixPhaseNotice];
    if (s.function != nullptr) reinterpret_cast<QalixPhaseFn>(s.function)(name, phase, s.context);
}

// yieldCount counts only the calls actually made. Without a callback it returns 0.
int QalixProgram::yieldToHost() {
    const CallbackSlot& s = callbacks[QalixYield];
    if (s.function == nullptr) return 0;
    ++yieldCount;
    return reinterpret_cast<QalixYieldFn>(s.function)(0, s.context);
}

// Slot 13 is the one callback() reaches for kind 15.
int QalixProgram::requestGraphWindow(int a, int b, void* out) {
    const CallbackSlot& s = callbacks[13];
    if (s.function == nullptr) return 0;
    return reinterpret_cast<QalixGraphWindowFn>(s.function)(a, b, out, s.context);
}

void QalixProgram::hostCommand(int code) {
    const CallbackSlot& s = callbacks[QalixHostCommand];
    if (s.function != nullptr) reinterpret_cast<QalixHostCommandFn>(s.function)(code, s.context, 0, 0, 0);
}

// Only writes a marker line to the debug output.
void QalixProgram::debugBreak() { numora::debugOutput("BugBreak\r\n"); }
