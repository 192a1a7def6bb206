#pragma once
// CommandCells - how a graphics command that returns values reads its
// argument cells and fills its result cells, through the module's service
// table only. The caller's result count says which result cells exist; a
// command asked for no result still makes the first one. Errors go back as
// engine error code 4 with the command's fixed text.

#include "engine/graphics/CellArg.h"

class QalixProgram;
class SymbolEntry;
struct ModuleApi;

class CommandCells {
public:
    using Arg = CellArg;

    // asked: the result count the call came with; filled comes back through outCount.
    CommandCells(ModuleApi* services, int asked, int* outCount, SymbolEntry** outs);

    Arg arg(SymbolEntry* cell) const { return CellArg::read(services_, cell); }
    // The results the call asked for (0 for a statement) and the cells it brought: for a
    // command that hands the call on (_plot), which then reports the count filled.
    int asked() const { return asked_; }
    SymbolEntry** outs() const { return outs_; }
    void setFilled(int count) {
        if (outCount_ != nullptr) *outCount_ = count;
    }
    // True when result k exists (the first always can be made).
    bool hasResult(int k) const { return k == 0 ? outs_ != nullptr : k < asked_ && outs_ != nullptr; }
    // Result k as a new real rows x cols matrix (zero-filled), its data; null when it cannot
    // be made (the user is told, as for every result the module cannot make).
    double* makeResult(int k, int rows, int cols);
    void raise(const char* text);
    bool failed() const { return failed_; }

private:
    ModuleApi* services_;
    QalixProgram* engine_;
    int asked_;
    int* outCount_;
    SymbolEntry** outs_;
    bool failed_ = false;
};
