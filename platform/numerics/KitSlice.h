// KitSlice: a non-owning strided view {first element, length, stride} into a
// kit vector or matrix: a column (stride 1), a row (stride = rows) or any
// regular selection. It lets reductions and row/column updates work on the
// owner's storage without copying. A slice is valid only while its owner
// lives and is not resized.
#pragma once

#include <cassert>
#include <type_traits>

#include "platform/numerics/DComplex.h"

template <class T>
class KitSlice {
public:
    KitSlice() = default;
    KitSlice(T* first, KitIndex length, KitIndex stride)
        : first_(first), length_(length < 0 ? 0 : length), stride_(stride) {}
    // A slice of mutable elements converts to a slice of const ones.
    template <class U>
    requires std::is_convertible_v<U*, T*> KitSlice(const KitSlice<U>& other)
        : first_(other.first()), length_(other.length()), stride_(other.stride()) {}

    KitIndex length() const { return length_; }
    KitIndex stride() const { return stride_; }
    T* first() const { return first_; }
    T& operator[](KitIndex i) const {
        assert(i >= 0 && i < length_);
        return first_[i * stride_];
    }
    T& operator()(KitIndex i) const { return (*this)[i]; }

    // Assigns v to every element.
    void fill(const T& v) const {
        for (KitIndex i = 0; i < length_; ++i) first_[i * stride_] = v;
    }
    // Copies from another slice of the same length (shorter of the two used).
    template <class U>
    void assign(const KitSlice<U>& src) const {
        KitIndex n = length_ < src.length() ? length_ : src.length();
        for (KitIndex i = 0; i < n; ++i) first_[i * stride_] = src[i];
    }

private:
    T* first_ = nullptr;
    KitIndex length_ = 0;
    KitIndex stride_ = 1;
};
