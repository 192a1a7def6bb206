/*
 * Reads one argument cell's matrix through the service table's matrixInfo into a CellArg that only
 * views the data. From it the code names the type or decodes one row as text from the column-major
 * codes.
 */
#include "engine/graphics/CellArg.h"

#include <algorithm>
#include <cstddef>

#include "engine/core/ModuleApi.h"
#include "engine/core/SymbolEntry.h"

CellArg CellArg::read(const ModuleApi* services, const SymbolEntry* cell) {
    CellArg a;
    if (cell == nullptr || !cell->holdsArray() || services == nullptr || services->matrixInfo == nullptr) return a;
    double* data = nullptr;
    int type = 0;
    services->matrixInfo(services->context, cell->array(), &data, &a.rows, &a.cols, &type);
    a.data = data;
    // A zero-sized matrix counts as an array even with null data, so typeName reports it as [].
    a.isArray = data != nullptr || a.rows * a.cols == 0;
    a.isComplex = type == 1;
    a.isString = (cell->flags & SymbolEntry::STRING) != 0;
    return a;
}

const char* CellArg::typeName() const {
    if (!isArray || count() == 0) return "[]";
    if (isString) return "string";
    if (isComplex) return count() == 1 ? "complex" : "complex array";
    return count() == 1 ? "real" : "real array";
}

std::string CellArg::row(int r, int limit) const {
    std::string text;
    if (data == nullptr || r < 0 || r >= rows) return text;
    const int n = std::min(cols, limit);
    for (int c = 0; c < n; ++c) {
        const double code = data[static_cast<size_t>(c) * static_cast<size_t>(rows) + static_cast<size_t>(r)];
        // A byte above 127 may be stored as a negative code (a signed character); it is the
        // same byte. A code no byte holds, or 0, ends the text.
        if (!(code > -129 && code < 256)) break;
        // For example, -56 passes the range check and gives -56 & 0xFF = 200; NaN fails both
        // comparisons and ends the text.
        const int byte = static_cast<int>(code);
        if (byte == 0) break;
        text.push_back(static_cast<char>(byte & 0xFF));
    }
    return text;
}
