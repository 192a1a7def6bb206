#pragma once
// A growable array of fixed-size elements kept as raw bytes (records written byte for
// byte, such as the 276-byte module records). Growing keeps the old elements and
// zero-fills the new ones. Archived as count, element size and the element bytes;
// reading takes count and element size from the archive, so a caller that expects a
// particular record size checks elementSize() after reading.

#include <vector>

#include "platform/classlib/VObject.h"

class VContainer : public VObject {
public:
    static const VClass classInfo;

    explicit VContainer(int elementSize = 1);
    const VClass* iam() const override { return &classInfo; }
    bool readFrom(VArchiver& archive) override;
    bool storeOn(VArchiver& archive) const override;

    int count() const { return count_; }
    int elementSize() const { return elementSize_; }
    unsigned char* data() { return bytes_.data(); }
    const unsigned char* data() const { return bytes_.data(); }
    unsigned char* at(int index);  // null when out of range
    const unsigned char* at(int index) const;

    void setCount(int count);          // grows zero-filled or shrinks
    void append(const void* element);  // copies elementSize() bytes
    void removeAt(int index);          // later elements move down one place
    void clear();
    // Empties the container and sets a new element size.
    void reset(int elementSize);
    // Takes count elements of the given size from data (used by readers).
    void assign(int count, int elementSize, const void* data);

private:
    std::vector<unsigned char> bytes_;
    int count_ = 0;
    int elementSize_;
};
