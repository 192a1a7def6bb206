/*
 * Gathers the writer's bytes and hands them to put once 64 KiB or more have piled up. The first
 * failure, of memory or of put, sticks and makes every later write answer -1.
 */
#include "engine/graphics/PieceDevice.h"

#include <new>

namespace {

constexpr std::size_t pieceBytes = std::size_t(64) << 10;

}  // namespace

PieceDevice::PieceDevice(const numora::FilePiece& put) : put_(put) { open(QIODevice::WriteOnly); }

bool PieceDevice::handOn() {
    // After a failure nothing more reaches put. The gathered bytes are dropped either way, so the
    // buffer never holds more than one piece.
    if (!failed_ && !gathered_.empty()) failed_ = !put_(gathered_.data(), gathered_.size());
    gathered_.clear();
    return !failed_;
}

qint64 PieceDevice::writeData(const char* data, qint64 size) {
    if (failed_ || size < 0) return -1;
    // No exception goes back through the writer's code: no room is a failed write.
    try {
        gathered_.append(data, std::size_t(size));
    } catch (const std::bad_alloc&) {
        failed_ = true;
        return -1;
    }
    if (gathered_.size() >= pieceBytes && !handOn()) return -1;
    return size;
}

bool PieceDevice::finish() { return handOn(); }
