#include "engine/core/DatumStack.h"

#include <new>

#include "engine/core/SymbolEntry.h"

SymbolEntry* DatumStack::take() {
    return new (std::nothrow) SymbolEntry();
}

void DatumStack::give(SymbolEntry* cell) {
    delete cell;
}
