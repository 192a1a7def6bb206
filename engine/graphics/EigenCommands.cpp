/*
 * Runs the library's real and complex eigenvalue drivers on square matrices that a program passes,
 * and hands what they compute back as command results through the CommandCells it was built with.
 * Each command reads the mode with readMode, then checks the arguments' type and shape. It copies
 * the inputs into working vectors for the driver and runs the driver only when n is above zero. A
 * nonzero ierr raises the driver's failure text; otherwise results are filled from the first, and
 * optional ones only when the caller asked for them.
 */
#include "engine/graphics/EigenCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/graphics/CommandCells.h"
#include "engine/library/EigenDrivers.h"

namespace {

constexpr const char* sizeMismatch = "Argument Size Mismatch ";

// A null destination, as makeResult may give, copies nothing; otherwise to must have room for
// from.size() values.
void copyOut(double* to, const std::vector<double>& from) {
    if (to != nullptr) std::copy(from.begin(), from.end(), to);
}

}  // namespace

// Answers false when the cell holds no element, so the caller stops without raising any error;
// only the first element is read.
bool EigenCommands::readMode(SymbolEntry* cell, int* mode) {
    const CommandCells::Arg a = cells_.arg(cell);
    if (a.data == nullptr || a.count() == 0) return false;
    // std::trunc drops the fraction toward zero: 2.9 reads as mode 2 and -3.5 as -3.
    const double v = std::trunc(a.data[0]);
    // The driver takes any 32-bit mode; what it does not know it treats as its default.
    *mode = std::isfinite(v) && std::fabs(v) < 2147483647.0 ? static_cast<int>(v) : 0;
    return true;
}

void EigenCommands::realForm(int inCount, SymbolEntry** ins) {
    int mode = 0;
    // An unreadable mode, or fewer than two arguments, ends the command with no result and no
    // error.
    if (inCount < 1 || !readMode(ins[0], &mode) || inCount < 2) return;
    const CommandCells::Arg a = cells_.arg(ins[1]);
    // A second argument that is not an array also ends quietly.
    if (!a.isArray) return;
    if (a.isComplex) {
        cells_.raise("Only real arguments are supported");
        return;
    }
    // The driver reads n x n elements, so a 2 x 3 matrix is refused here, before anything is
    // copied.
    if (a.rows != a.cols) {
        cells_.raise(sizeMismatch);
        return;
    }
    const int n = a.cols;
    const size_t nn = static_cast<size_t>(n) * static_cast<size_t>(n);
    // t is a copy of A because the driver is handed it to write into; the other vectors are sized
    // for the driver's n and n x n outputs.
    std::vector<double> t(a.data, a.data + nn), z(nn), wr(static_cast<size_t>(n)), wi(static_cast<size_t>(n)),
        work(static_cast<size_t>(n)), scale(static_cast<size_t>(n));
    int32_t ierr = 0;
    // An empty matrix skips the driver: ierr stays 0 and a 0 x 0 result is made.
    if (n > 0)
        realEigenDriver(mode, n, n, t.data(), wr.data(), wi.data(), 1, z.data(), work.data(), scale.data(), &ierr, 0);
    // What a failed run leaves is no form: the command fails as the eigenvalue built-ins do.
    if (ierr != 0) {
        cells_.raise(eigenDriverFailure(mode));
        return;
    }
    // Only the Hessenberg part is the form; entries further down are the reduction's leftovers.
    for (int j = 0; j < n; ++j)
        for (int i = j + 2; i < n; ++i) t[static_cast<size_t>(j) * static_cast<size_t>(n) + static_cast<size_t>(i)] = 0;
    // t is column-major, element (i, j) at j*n + i, which is why the zeroing indexes it that way;
    // for n = 3 only t[2], row 3 of column 1, is cleared.
    copyOut(cells_.makeResult(0, n, n), t);
    // Z is made only when the caller asked for a second result.
    if (cells_.hasResult(1)) copyOut(cells_.makeResult(1, n, n), z);
}

void EigenCommands::complexForm(int inCount, SymbolEntry** ins) {
    int mode = 0;
    // Needs the mode, the real part and the imaginary part; fewer arguments end quietly.
    if (inCount < 1 || !readMode(ins[0], &mode) || inCount < 3) return;
    const CommandCells::Arg re = cells_.arg(ins[1]), im = cells_.arg(ins[2]);
    if (!re.isArray || !im.isArray) return;
    // The parts come as two real matrices.
    if (re.isComplex || im.isComplex) {
        cells_.raise("Only real/complex arguments are supported");
        return;
    }
    // Both parts must be square and of one shape.
    if (im.rows != im.cols || re.rows != im.rows || re.cols != im.cols) {
        cells_.raise(sizeMismatch);
        return;
    }
    const int n = im.cols;
    const size_t nn = static_cast<size_t>(n) * static_cast<size_t>(n), sn = static_cast<size_t>(n);
    // ar and ai are copies, so the caller's matrices keep their values whatever the driver writes
    // into its arrays.
    std::vector<double> ar(re.data, re.data + nn), ai(im.data, im.data + nn), wr(sn), wi(sn), zr(nn), zi(nn), scale(sn),
        ortr(sn), orti(sn);
    int32_t ierr = 0;
    // This driver takes n by address, unlike the real one.
    if (n > 0)
        complexEigenDriver(mode, &n, &n, ar.data(), ai.data(), wr.data(), wi.data(), 1, zr.data(), zi.data(),
                           scale.data(), ortr.data(), orti.data(), &ierr, 0);
    if (ierr != 0) {
        cells_.raise(eigenDriverFailure(mode));
        return;
    }
    // wr is n x 1; wi follows only when a second result is asked for.
    copyOut(cells_.makeResult(0, n, 1), wr);
    if (cells_.hasResult(1)) copyOut(cells_.makeResult(1, n, 1), wi);
    // The eigenvector parts come only when four results are asked for, and then both at once.
    if (cells_.hasResult(3)) {
        copyOut(cells_.makeResult(2, n, n), zr);
        copyOut(cells_.makeResult(3, n, n), zi);
    }
}
