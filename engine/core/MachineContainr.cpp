/*
 * Keeps a growable array of 32-bit code words. Past the capacity sit padding words holding STOP,
 * so a run that goes past the end stops there. Any change to the words drops the decoded form. The
 * container also holds a list of relation definitions sorted by closing index, and reads and
 * writes the words through an archive. Writes go through put, which grows the array through grow
 * and resize. get and getDouble read within bounds and give -1 or 0.0 outside them.
 */
#include "engine/core/MachineContainr.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/core/CodeWords.h"
#include "platform/classlib/VArchiver.h"

const VClass MachineContainr::classInfo("MachineContainr", vclassFactory<MachineContainr>(), sizeof(MachineContainr),
                                        {&VObject::classInfo});

MachineContainr::MachineContainr() { resize(initialCapacity); }

MachineContainr::MachineContainr(int) : MachineContainr() {}

MachineContainr::~MachineContainr() { delete[] words_; }

bool MachineContainr::resize(int32_t n) {
    if (n < 0) return false;
    if (words_ != nullptr && capacity_ == n) return true;
    // The check keeps n plus padding within int32 when the new array is sized.
    if (n > INT32_MAX - padding) return false;
    int32_t* fresh = new (std::nothrow) int32_t[size_t(n) + padding];
    if (fresh == nullptr) return false;
    // Words up to the smaller of the old and new capacity survive. New slots get -1, the same
    // value get returns out of range.
    int32_t keep = std::min(capacity_, n);
    if (words_ != nullptr && keep > 0) std::memcpy(fresh, words_, sizeof(int32_t) * size_t(keep));
    std::fill(fresh + keep, fresh + n, -1);
    std::fill(fresh + n, fresh + n + padding, CodeWords::STOP);
    // The decoded form pointed into the old array, so it is dropped before that array is freed.
    decoded_.reset();
    delete[] words_;
    words_ = fresh;
    capacity_ = n;
    return true;
}

bool MachineContainr::grow() {
    constexpr int32_t limit = INT32_MAX - padding;
    if (capacity_ >= limit) return false;
    // A fixed step alone would copy a long code array once per 90 words written.
    const int32_t step = std::max(growStep, capacity_ / growDivisor);
    return resize(capacity_ > limit - step ? limit : capacity_ + step);
}

bool MachineContainr::put(int32_t index, int32_t word) {
    if (index < 0) return false;
    // Growth in steps keeps the run loop's view of the array stable for long stretches.
    while (words_ == nullptr || index >= capacity_) {
        if (!grow()) return false;
    }
    // Patches that write the word already there (feval's, on every run) keep the decoded form.
    if (words_[index] != word) {
        words_[index] = word;
        decoded_.reset();
    }
    // count_ becomes one past the word just written, even when that index is lower than an earlier
    // write.
    count_ = index + 1;
    return true;
}

int32_t MachineContainr::get(int32_t index) const {
    if (words_ == nullptr || index < 0 || index >= capacity_) return -1;
    return words_[index];
}

double MachineContainr::getDouble(int32_t index) const {
    // A real constant fills two consecutive words, so the second word must also lie within the
    // capacity.
    if (words_ == nullptr || index < 0 || index + 1 >= capacity_) return 0.0;
    return CodeWords::realConstant(words_[index], words_[index + 1]);
}

void MachineContainr::clear() {
    decoded_.reset();
    // After clear the array is null and the capacity 0, so the next put grows the array from
    // nothing.
    localShadowStamp = 0;
    relations_.clear();
    delete[] words_;
    words_ = nullptr;
    capacity_ = 0;
    count_ = 0;
}

void MachineContainr::copyFrom(const MachineContainr& other) {
    if (&other == this) return;
    clear();
    if (!resize(other.capacity_)) return;
    // All capacity words are copied, including unused -1 slots. The decoded form is not copied and
    // is rebuilt on demand.
    if (other.capacity_ > 0) std::memcpy(words_, other.words_, sizeof(int32_t) * size_t(other.capacity_));
    count_ = other.count_;
    relations_ = other.relations_;
    namesLocals_ = other.namesLocals_;
    functionBody_ = other.functionBody_;
    localShadowStamp = 0;
}

void MachineContainr::addRelation(RelationDefinition definition) {
    // Definitions that close at or after the new one's opening are dropped first. This keeps the
    // list sorted by closeAt and free of overlaps, which the binary searches below rely on.
    dropRelationsFrom(definition.openAt);
    relations_.push_back(std::move(definition));
}

const RelationDefinition* MachineContainr::relationAt(int32_t index) const {
    // Definitions never overlap: only the first one closing at or after index can hold it.
    const auto it = std::lower_bound(relations_.begin(), relations_.end(), index,
                                     [](const RelationDefinition& d, int32_t at) { return d.closeAt < at; });
    // Only an exact opening or closing index matches. For a definition spanning 10 to 20, index 20
    // finds it and index 15 does not.
    if (it == relations_.end() || (it->openAt != index && it->closeAt != index)) return nullptr;
    return &*it;
}

const RelationDefinition* MachineContainr::relationAround(int32_t index) const {
    const auto it = std::lower_bound(relations_.begin(), relations_.end(), index,
                                     [](const RelationDefinition& d, int32_t at) { return d.closeAt < at; });
    // Any index after the opening counts here, up to and including the closing index: index 15
    // finds the definition spanning 10 to 20.
    return it != relations_.end() && it->openAt < index ? &*it : nullptr;
}

void MachineContainr::dropRelationsFrom(int32_t index) {
    while (!relations_.empty() && relations_.back().closeAt >= index) relations_.pop_back();
}

bool MachineContainr::storeOn(VArchiver& archive) const {
    // The header holds the capacity, the count, the word size 4 and the count again. Only the
    // count_ words written so far follow it.
    bool ok = archive.putInteger(capacity_) && archive.putInteger(count_) && archive.putInteger(4) &&
              archive.putInteger(count_);
    if (!ok) return false;
    // Words go out low byte first whatever the machine, as the file format fixes.
    for (int32_t i = 0; i < count_; ++i) {
        uint32_t w = uint32_t(words_[i]);
        unsigned char b[4] = {uint8_t(w), uint8_t(w >> 8), uint8_t(w >> 16), uint8_t(w >> 24)};
        if (archive.putBytes(b, 4) != 4) return false;
    }
    return true;
}

bool MachineContainr::readFrom(VArchiver& archive) {
    // Code from files is bounded: a library holds no function of more words than this.
    constexpr int32_t maxWords = 1 << 24;
    clear();
    int32_t capacity = 0, ignored = 0, wordSize = 0, count = 0;
    if (!archive.getInteger(capacity) || !archive.getInteger(ignored) || !archive.getInteger(wordSize) ||
        !archive.getInteger(count))
        return false;
    // The stored capacity is ignored. The word size must be 4, and the count must lie from 0 to
    // 2^24.
    if (wordSize != 4 || count < 0 || count > maxWords || !archive.require(int64_t(count) * 4)) return false;
    if (count == 0) return true;
    // One slot beyond the count is allocated, so the capacity read back is count plus 1.
    if (!resize(count + 1)) return false;
    for (int32_t i = 0; i < count; ++i) {
        unsigned char b[4];
        if (archive.getBytes(b, 4) != 4) {
            // A short read leaves the container empty rather than partly filled.
            clear();
            return false;
        }
        // The bytes are put back together low byte first, mirroring storeOn.
        words_[i] = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    }
    count_ = count;
    return true;
}
