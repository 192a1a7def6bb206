/*
 * Wraps a command call's service table, result cells and result count. Results are created as
 * engine matrices, and errors are reported while a failure flag is set that the command can check
 * afterwards.
 */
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

double* CommandCells::makeResult(int k, int rows, int cols) {
    if (!hasResult(k) || services_ == nullptr) return nullptr;
    // A statement call (asked 0) that brought no first cell gets a fresh value cell, so the first
    // result can still be made.
    if (k == 0 && asked_ == 0 && outs_[0] == nullptr && services_->newValue != nullptr)
        outs_[0] = services_->newValue(engine_);
    SymbolEntry* cell = outs_[k];
    // A zero in either dimension collapses the request to 0x0.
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
    // The reported count only grows, so making result 2 before result 0 leaves it at 3.
    if (outCount_ != nullptr) *outCount_ = std::max(*outCount_, k + 1);
    double* data = nullptr;
    if (services_->matrixInfo != nullptr) services_->matrixInfo(engine_, matrix, &data, nullptr, nullptr, nullptr);
    return data;
}

void CommandCells::raise(const char* text) {
    // failed_ is set even when no raiseError service exists to report the text.
    failed_ = true;
    if (services_ != nullptr && services_->raiseError != nullptr) services_->raiseError(engine_, errorWithDetail, text);
}
