/*
 * Stores count_ elements of elementSize_ bytes each in one flat byte vector, so element i starts
 * at i * elementSize_. Every mutator keeps bytes_.size() equal to count_ * elementSize_. Archiving
 * is handed to the archiver's container calls.
 */
#include "platform/classlib/VContainer.h"

#include <cstring>

#include "platform/classlib/VArchiver.h"

const VClass VContainer::classInfo("VContainer", vclassFactory<VContainer>(), sizeof(VContainer),
                                   {&VObject::classInfo});

// An element size of zero or less becomes 1, so offsets and resizes never multiply by zero.
VContainer::VContainer(int elementSize) : elementSize_(elementSize > 0 ? elementSize : 1) {}

unsigned char* VContainer::at(int index) {
    // The product is taken in size_t, so the offset is not limited to int range.
    return index >= 0 && index < count_ ? bytes_.data() + std::size_t(index) * elementSize_ : nullptr;
}

const unsigned char* VContainer::at(int index) const {
    return index >= 0 && index < count_ ? bytes_.data() + std::size_t(index) * elementSize_ : nullptr;
}

void VContainer::setCount(int count) {
    if (count < 0) count = 0;
    bytes_.resize(std::size_t(count) * std::size_t(elementSize_), 0);
    count_ = count;
}

void VContainer::append(const void* element) {
    std::size_t old = bytes_.size();
    bytes_.resize(old + std::size_t(elementSize_), 0);
    // A null element appends a zero-filled slot.
    if (element) std::memcpy(bytes_.data() + old, element, std::size_t(elementSize_));
    ++count_;
}

void VContainer::removeAt(int index) {
    if (index < 0 || index >= count_) return;
    auto first = bytes_.begin() + std::ptrdiff_t(index) * elementSize_;
    bytes_.erase(first, first + elementSize_);
    --count_;
}

void VContainer::clear() {
    bytes_.clear();
    count_ = 0;
}

void VContainer::reset(int elementSize) {
    clear();
    elementSize_ = elementSize > 0 ? elementSize : 1;
}

void VContainer::assign(int count, int elementSize, const void* data) {
    reset(elementSize);
    // With count <= 0 the container is left empty and data is not read.
    if (count <= 0) return;
    bytes_.assign(static_cast<const unsigned char*>(data),
                  static_cast<const unsigned char*>(data) + std::size_t(count) * elementSize_);
    count_ = count;
}

bool VContainer::storeOn(VArchiver& archive) const { return archive.putContainer(*this); }

bool VContainer::readFrom(VArchiver& archive) { return archive.getContainer(*this); }
