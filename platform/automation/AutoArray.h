#pragma once
// AutoArray - the arrays that variants carry between containers and controls:
// one element type (doubles, texts or variants of any kind), one to many
// dimensions, each with its own lower bound and element count, elements laid
// out column-major (the first index runs fastest), which is also the engine's
// order, so a matrix crosses without reordering. Copies share their elements
// until one of them is changed (implicit sharing), so passing an array through
// a QVariant costs nothing and a changed copy never changes the original.
//
// Arrays are outside input for a control: every count is checked, an upper
// bound that does not fit 32 bits is reported instead of wrapping, and the
// memory an array may take is limited (memoryLimit); creating or filling past
// it fails like an allocation that fails, never as a crash.

#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <vector>

namespace numora {

class AutoArray {
public:
    struct Bound {
        int32_t lower;
        uint32_t count;
    };

    // No array: isValid() is false.
    AutoArray();
    ~AutoArray();
    AutoArray(const AutoArray&);
    AutoArray& operator=(const AutoArray&);

    // An array of elementType (AutoType::Double, Text or Variant) with one Bound per
    // dimension, doubles 0, texts and variants empty. Invalid when the type or the
    // bounds are not allowed (no dimension), or the memory cannot be had.
    static AutoArray create(uint16_t elementType, const std::vector<Bound>& bounds);

    bool isValid() const;
    uint16_t elementType() const;
    int dimensions() const;
    // Dimensions are numbered from 1. False for a dimension the array does not have, and
    // for an upper bound (lower + count - 1) outside 32 bits.
    bool lowerBound(int dimension, int32_t* out) const;
    bool upperBound(int dimension, int32_t* out) const;
    // Upper bound - lower bound + 1 as a 32-bit count: false where upperBound is.
    bool extent(int dimension, int32_t* out) const;
    int64_t elementCount() const;

    // The offset of an element from its indices (one per dimension, each within its
    // bounds), column-major; -1 when an index is missing or out of bounds.
    int64_t offsetOf(const std::vector<int32_t>& indices) const;

    // The elements of a Double array (null for other types and for no elements).
    const double* doubles() const;
    double* doubles();
    // Texts of a Text array, values of a Variant array, by offset. A Text array's
    // element reads as its text, a Double array's as its double. Setting fails (false)
    // for an offset outside the array, a value the element type cannot hold, or a
    // text that would take the array past the memory limit.
    QVariant element(int64_t offset) const;
    bool setElement(int64_t offset, const QVariant& value);
    QString text(int64_t offset) const;
    bool setText(int64_t offset, const QString& value);

    // The most bytes one array may hold (elements and texts); creation and setText fail
    // beyond it. Process-wide; the default is no limit but the machine's memory.
    static void setMemoryLimit(int64_t bytes);
    static int64_t memoryLimit();

private:
    struct Data;
    QSharedDataPointer<Data> d_;
};

}  // namespace numora

Q_DECLARE_METATYPE(numora::AutoArray)
