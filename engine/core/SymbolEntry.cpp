/*
 * Carries out the value cell's array-sharing rules: several cells may hold one matrix through a
 * doubly linked alias chain. Every release, move and detach repairs the neighbours' links, so only
 * the last holder gives the array back through NumericArray::release. assignFrom always gives a
 * private clone, while moveOrShare moves a temporary's array together with its chain position,
 * splices a new holder into a held cell's chain when sharing is asked, or clones otherwise.
 */
#include "engine/core/SymbolEntry.h"

#include "engine/core/FunctionFrame.h"
#include "engine/core/NumericArray.h"

const VClass SymbolEntry::classInfo("SymbolEntry", vclassFactory<SymbolEntry>(), sizeof(SymbolEntry),
                                    {&VObject::classInfo});

namespace {

bool isArrayKind(int32_t kind) { return kind == SymbolEntry::DARRAY || kind == SymbolEntry::CONSTANT; }

// Gives an array back to the pool of its class. The pools keep no free list,
// so no particular engine is needed (a cell may outlive the engine that was
// current when it was made).
void giveBack(NumericArray* array) { NumericArray::release(array); }

NumericArray* deepCopy(const NumericArray* array) {
    if (array == nullptr) return nullptr;
    NumericArray* copy = nullptr;
    const_cast<NumericArray*>(array)->clone(&copy);
    return copy;
}

}  // namespace

SymbolEntry::SymbolEntry() = default;

SymbolEntry::~SymbolEntry() {
    // A destroyed cell first leaves any alias chain, so no neighbour keeps a link to it; a lone
    // holder gives the array back.
    if (isArrayKind(kind)) unlinkAlias();
    source.reset();
}

int SymbolEntry::kindCode() const {
    switch (kind) {
    case VAR:
        return 3;
    case CONSTANT:
    case DARRAY:
        return 1;
    case UNDEF:
        return 4;
    case EMPTY:
        return 7;
    default:
        return 9;
    }
}

void SymbolEntry::releaseValue() {
    if (isArrayKind(kind)) {
        unlinkAlias();
    } else if (isCompiledFunctionKind(kind) && !hasFlag(MODULE_FUNCTION)) {
        // A module function's word holds a module number, not a frame, so only other compiled
        // functions release a frame.
        FunctionFrame::release(value.function);
    }
    value.word = 0;
    source.reset();
}

void SymbolEntry::leaveChain() {
    // With both neighbours they are joined; a head cell only makes the next one the new head; a
    // tail cell only cuts the previous cell's link.
    if (previousAlias != nullptr) {
        previousAlias->nextAlias = nextAlias;
        if (nextAlias != nullptr) nextAlias->previousAlias = previousAlias;
    } else if (nextAlias != nullptr) {
        nextAlias->previousAlias = nullptr;
    }
    previousAlias = nullptr;
    nextAlias = nullptr;
    value.word = 0;
}

void SymbolEntry::unlinkAlias() {
    if (previousAlias != nullptr || nextAlias != nullptr) {
        leaveChain();
        return;
    }
    giveBack(value.array);
    value.word = 0;
}

void SymbolEntry::detach() {
    if (previousAlias == nullptr && nextAlias == nullptr) return;
    // The pointer is kept before leaveChain zeroes the value; the clone becomes this cell's own
    // while the rest of the chain keeps the shared array.
    NumericArray* shared = value.array;
    leaveChain();
    value.array = deepCopy(shared);
}

void SymbolEntry::assignFrom(const SymbolEntry* src) {
    if (src == this || src == nullptr) return;
    releaseValue();
    if (isArrayKind(src->kind))
        value.array = deepCopy(src->value.array);
    else
        value.word = src->value.word;
    kind = src->kind;
    // The two bits storeChecked sets from the key name stay with this cell; every other bit, HELD
    // included, comes from the source.
    flags = src->flags | (flags & (RESCANS_PATH | IMPLICIT_RESULT));
    if (!hasFlag(HELD)) index = src->index;
    // A copied constant becomes an ordinary matrix with its own clone, so later writes leave the
    // constant as it was.
    if (kind == CONSTANT) kind = DARRAY;
    previousAlias = nullptr;
    nextAlias = nullptr;
}

void SymbolEntry::moveOrShare(SymbolEntry* src, bool share) {
    if (src == this || src == nullptr) return;
    releaseValue();
    kind = src->kind;
    if (!isArrayKind(src->kind)) {
        value.word = src->value.word;
    } else if (!src->hasFlag(HELD)) {
        // Move: this cell takes the temporary's array and its place in the chain.
        value.array = src->value.array;
        // The neighbours are repointed to this cell, and the temporary is left UNDEF with no
        // value, so releasing it later frees nothing.
        previousAlias = src->previousAlias;
        nextAlias = src->nextAlias;
        if (previousAlias != nullptr) previousAlias->nextAlias = this;
        if (nextAlias != nullptr) nextAlias->previousAlias = this;
        src->previousAlias = nullptr;
        src->nextAlias = nullptr;
        src->value.word = 0;
        src->kind = UNDEF;
    } else if (share && src->value.array != nullptr) {
        // This cell is spliced in right after the held cell, so both hold one array until one of
        // them detaches or unlinks.
        value.array = src->value.array;
        previousAlias = src;
        nextAlias = src->nextAlias;
        if (nextAlias != nullptr) nextAlias->previousAlias = this;
        src->nextAlias = this;
    } else {
        value.array = deepCopy(src->value.array);
    }
    // Only STRING is taken over; this cell keeps its HELD and other bits.
    flags = (flags & ~uint32_t(STRING)) | (src->flags & STRING);
    if (!hasFlag(HELD)) index = src->index;
    if (kind == CONSTANT) kind = DARRAY;
}
