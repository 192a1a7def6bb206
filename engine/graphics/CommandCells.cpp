#include "engine/graphics/CommandCells.h"

#include <algorithm>

#include "engine/core/ErrorMessages.h"
#include "engine/core/ModuleApi.h"
#include "engine/core/SymbolEntry.h"
#include "platform/system/MessageBox.h"

CommandCells::CommandCells(ModuleApi* services, int asked, int* outCount, SymbolEntry** outs)
    : services_(services),
      engine_(services != nullptr ? services->context : nullptr),
      asked_(std::max(asked, 0)),
      outCount_(outCount),
      outs_(outs) {}

CommandCells::Arg CommandCells::arg(SymbolEntry* cell) const {
    Arg a;
    // Values and the named constants (pi, NaN, ...) alike.
    if (cell == nullptr || cell->array() == nullptr || services_ == nullptr || services_->matrixInfo == nullptr) return a;
    double* data = nullptr;
    int type = 0;
    services_->matrixInfo(engine_, cell->array(), &data, &a.rows, &a.cols, &type);
    a.data = data;
    a.isArray = data != nullptr || a.rows * a.cols == 0;
    a.isComplex = type == 1;
    a.isString = (cell->flags & SymbolEntry::STRING) != 0;
    return a;
}

std::string CommandCells::Arg::row(int r, int limit) const {
    std::string text;
    if (data == nullptr || r < 0 || r >= rows) return text;
    const int n = std::min(cols, limit);
    for (int c = 0; c < n; ++c) {
        const double code = data[static_cast<size_t>(c) * static_cast<size_t>(rows) + static_cast<size_t>(r)];
        if (!(code >= 1 && code < 256)) break;
        text.push_back(static_cast<char>(static_cast<int>(code)));
    }
    return text;
}

double* CommandCells::makeResult(int k, int rows, int cols) {
    if (!hasResult(k) || services_ == nullptr) return nullptr;
    if (k == 0 && asked_ == 0 && outs_[0] == nullptr && services_->newValue != nullptr)
        outs_[0] = services_->newValue(engine_);
    SymbolEntry* cell = outs_[k];
    if (rows == 0 || cols == 0) rows = cols = 0;
    NumericArray* matrix = nullptr;
    if (cell != nullptr && services_->newMatrix != nullptr) matrix = services_->newMatrix(engine_, rows, cols, 0);
    if (matrix == nullptr) {
        numora::showMessageBox("Null Datum/Array", "Numora", numora::mbIconExclamation);
        return nullptr;
    }
    cell->kind = SymbolEntry::DARRAY;
    cell->flags &= ~static_cast<uint32_t>(SymbolEntry::STRING);
    cell->value.array = matrix;
    if (outCount_ != nullptr) *outCount_ = std::max(*outCount_, k + 1);
    double* data = nullptr;
    if (services_->matrixInfo != nullptr) services_->matrixInfo(engine_, matrix, &data, nullptr, nullptr, nullptr);
    return data;
}

void CommandCells::raise(const char* text) {
    failed_ = true;
    if (services_ != nullptr && services_->raiseError != nullptr) services_->raiseError(engine_, errorWithDetail, text);
}
