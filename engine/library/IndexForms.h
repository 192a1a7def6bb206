// IndexForms - what subscripted reads (Submatrix) and subscripted writes
// (Element Assign) share about a subscript: the form code the compiler
// pushes in an index marker ahead of the subscripts, and the position lists
// both sides build from them. One definition keeps read and write agreeing on
// which form is which.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/ErrorMessages.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/SymbolEntry.h"
#include "platform/numerics/IntVec.h"

namespace indexforms {

constexpr int formRowCol = 0;  // A(i, j)
constexpr int formRowAll = 1;  // A(i, :)
constexpr int formAllCol = 2;  // A(:, j)
constexpr int formAllAll = 3;  // A(:, :)
constexpr int formColumn = 4;  // A(:)
constexpr int formLinear = 5;  // A(k)

// The form an index marker carries, or -1 when the cell is no marker or its form is unknown.
inline int markerForm(const SymbolEntry* marker) {
    if (marker == nullptr || marker->kind != SymbolEntry::INDEX_MARKER) return -1;
    const intptr_t form = marker->value.word;
    return form >= 0 && form <= formLinear ? int(form) : -1;
}

// 0, 1, ..., n - 1: every position along a ':' subscript.
inline std::vector<int> allPositions(int n) {
    std::vector<int> out(size_t(n > 0 ? n : 0));
    for (int k = 0; k < n; ++k) out[size_t(k)] = k;
    return out;
}

// A subscript that reads an undefined name fails as that name's read ("zz : Undefined
// variable !"), as it would in any other expression, never as an index outside the indexed
// value. True (error 14 set) for the first of the subscripts, in the order written.
inline bool undefinedSubscript(QalixProgram& engine, const SymbolEntry* first, const SymbolEntry* second = nullptr) {
    for (const SymbolEntry* s : {first, second}) {
        if (s == nullptr || s->kind != SymbolEntry::UNDEF) continue;
        engine.noteCellName(s);
        engine.setErrorCode(errorUndefinedVariable);
        return true;
    }
    return false;
}

inline IntVec toIntVec(const std::vector<int>& v) { return IntVec(v.data(), KitIndex(v.size())); }

}  // namespace indexforms
