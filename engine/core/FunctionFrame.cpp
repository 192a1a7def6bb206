/*
 * Builds, copies, names and destroys compiled user functions. The default constructor makes an
 * empty prototype table with no engine. The parser constructor takes ownership of the parser's
 * table and copies a slice of its words. The copy constructor makes a fresh table and code, then
 * fills them through copyFrom. Each form marks its code as a function body before anything is
 * written into it.
 */
#include "engine/core/FunctionFrame.h"

#include <cstdio>

#include "engine/core/MachineContainr.h"
#include "engine/core/SymbolTable.h"

const VClass FunctionFrame::classInfo("FunctionFrame", vclassFactory<FunctionFrame>(), sizeof(FunctionFrame),
                                      {&VObject::classInfo});

// A function's code names its call's own variables, however it was made.
FunctionFrame::FunctionFrame()
    : table(new SymbolTable(nullptr, SymbolTable::PROTOTYPE_TABLE)), code(new MachineContainr) {
    code->setFunctionBody();
}

FunctionFrame::FunctionFrame(QalixProgram* owner, SymbolTable*& parserTable, const MachineContainr& parserCode,
                             int outputs, int inputs, int first, int end, const char* text)
    : engine(owner), table(parserTable), code(new MachineContainr), declaredOutputs(outputs), declaredInputs(inputs) {
    // The caller's pointer is cleared so that only this frame deletes the table.
    parserTable = nullptr;
    code->setFunctionBody();
    if (first < 0) first = 0;
    // The range is clamped to the parser's words; for example, first -2 becomes 0.
    if (end > parserCode.capacity()) end = parserCode.capacity();
    // Word first lands at index 0, so the body's jumps count from the start of its own code.
    for (int k = first; k < end; ++k) code->put(k - first, parserCode.words()[k]);
    setName(text);
}

FunctionFrame::FunctionFrame(const FunctionFrame& other)
    : VObject(other), table(new SymbolTable(other.engine, SymbolTable::PROTOTYPE_TABLE)), code(new MachineContainr) {
    code->setFunctionBody();
    copyFrom(other);
}

FunctionFrame::~FunctionFrame() {
    delete code;
    delete table;
}

void FunctionFrame::setName(const char* text) {
    // A longer name is cut to maxNameLength characters, and a null name gives an empty one.
    std::snprintf(name, sizeof name, "%s", text != nullptr ? text : "");
    std::snprintf(traceName, sizeof traceName, "%s.m", name);
}

void FunctionFrame::copyFrom(const FunctionFrame& other) {
    if (&other == this) return;
    if (other.table != nullptr) table->copyFrom(*other.table);
    setName(other.name);
    declaredOutputs = other.declaredOutputs;
    declaredInputs = other.declaredInputs;
    if (other.code != nullptr) code->copyFrom(*other.code);
    engine = other.engine;
    // The cached answer on "nargin" and "nargout" belonged to the old table, so it is worked out
    // again.
    countNamesFor = -1;
}
