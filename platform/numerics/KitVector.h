// KitVector: the shared mechanics of the kit's owning vectors (DoubleVec,
// DComplexVec, IntVec). A vector owns one contiguous block; copies are deep,
// moves are cheap. New elements are always zero, so a fresh or grown vector
// never exposes old memory; only makeUninitialized leaves them unset, for
// callers that write every element. Blocks come from KitBlocks (the C
// allocator, large blocks kept for reuse), so a large zero-filled one can be
// fresh zero pages that nobody writes. A block may be longer than the vector
// (its capacity): extendUnset grows a vector into that spare room and, when
// it is full, grows the block by half again, so a vector grown one element at
// a time costs time in proportion to its final length. The concrete vectors
// derive from it (CRTP) so that operations hand back the concrete type and
// the classes can be declared ahead by name.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <type_traits>

#include "platform/numerics/DComplex.h"
#include "platform/numerics/KitBlocks.h"
#include "platform/numerics/KitElementwise.h"
#include "platform/numerics/KitSlice.h"

template <class T, class Self>
class KitVector : public KitElementwise<T, Self> {
    // Elements are plain numbers: blocks are raw memory, and all-zero bytes are
    // the value 0.
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    using value_type = T;

    KitVector() = default;
    explicit KitVector(KitIndex n) : KitVector(n, T()) {}
    KitVector(KitIndex n, const T& fill) {
        const bool zero = isZeroBytes(fill);
        allocate(n, zero);
        if (!zero) std::fill_n(data_, length_, fill);
    }
    KitVector(const T* src, KitIndex n) {
        allocate(n, false);
        if (length_ > 0) std::copy_n(src, length_, data_);
    }
    KitVector(std::initializer_list<T> values) {
        allocate(static_cast<KitIndex>(values.size()), false);
        std::copy(values.begin(), values.end(), data_);
    }
    template <class U>
    explicit KitVector(const KitSlice<U>& s) {
        allocate(s.length(), false);
        for (KitIndex i = 0; i < length_; ++i) data_[i] = s[i];
    }
    KitVector(const KitVector& o) : KitVector(o.data(), o.length()) {}
    KitVector(KitVector&& o) noexcept : data_(o.data_), length_(o.length_), capacity_(o.capacity_) {
        o.data_ = nullptr;
        o.length_ = 0;
        o.capacity_ = 0;
    }
    ~KitVector() { KitBlocks::release(data_, std::size_t(capacity_) * sizeof(T)); }
    KitVector& operator=(const KitVector& o) {
        if (this != &o) {
            KitVector tmp(o);
            *this = std::move(tmp);
        }
        return *this;
    }
    KitVector& operator=(KitVector&& o) noexcept {
        if (this != &o) {
            KitBlocks::release(data_, std::size_t(capacity_) * sizeof(T));
            data_ = o.data_;
            length_ = o.length_;
            capacity_ = o.capacity_;
            o.data_ = nullptr;
            o.length_ = 0;
            o.capacity_ = 0;
        }
        return *this;
    }

    // A vector whose elements are left unset; the caller writes every one
    // before anything reads it (used where a routine fills the whole block).
    static Self makeUninitialized(KitIndex n) {
        Self v;
        v.allocate(n, false);
        return v;
    }

    KitIndex length() const { return length_; }
    // Elements the block holds room for (at least the length).
    KitIndex capacity() const { return capacity_; }
    bool empty() const { return length_ == 0; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T* begin() { return data_; }
    T* end() { return data_ + length_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + length_; }

    T& operator[](KitIndex i) {
        assert(i >= 0 && i < length_);
        return data_[i];
    }
    const T& operator[](KitIndex i) const {
        assert(i >= 0 && i < length_);
        return data_[i];
    }
    T& operator()(KitIndex i) { return (*this)[i]; }
    const T& operator()(KitIndex i) const { return (*this)[i]; }

    // New length; the first min(old, new) elements are kept, the rest are 0.
    void resize(KitIndex n) {
        if (n < 0) n = 0;
        if (n == length_) return;
        Self grown(n);
        KitIndex keep = std::min(n, length_);
        if (keep > 0) std::copy_n(data_, keep, grown.data());
        *this = std::move(static_cast<KitVector&>(grown));
    }
    // New length n (not below the length) in the same place: the elements are kept, the new
    // ones are left unset for the caller to write. The block's spare room is used first; a
    // full block grows by half again (at least to n), so that repeated growth costs amortised
    // time. Throws std::bad_alloc, the vector unchanged, when memory runs out.
    void extendUnset(KitIndex n) {
        if (n <= length_) return;
        if (n > capacity_) {
            if (static_cast<std::size_t>(n) > SIZE_MAX / sizeof(T) / 2) throw std::bad_array_new_length();
            const KitIndex wanted = std::max<KitIndex>(n, capacity_ + capacity_ / 2);
            std::size_t granted = std::size_t(capacity_) * sizeof(T);
            void* b =
                KitBlocks::grow(data_, granted, std::size_t(length_) * sizeof(T), std::size_t(wanted) * sizeof(T));
            if (b == nullptr) throw std::bad_alloc();
            data_ = static_cast<T*>(b);
            capacity_ = static_cast<KitIndex>(granted / sizeof(T));
        }
        length_ = n;
    }
    void fill(const T& v) { std::fill_n(data_, length_, v); }

    // View of elements start, start + stride, ... (length n); not checked
    // against the storage beyond debug assertions.
    KitSlice<T> slice(KitIndex start, KitIndex n, KitIndex stride = 1) {
        assert(n <= 0 ||
               (start >= 0 && start < length_ && start + (n - 1) * stride < length_ && start + (n - 1) * stride >= 0));
        return KitSlice<T>(data_ + start, n, stride);
    }
    KitSlice<const T> slice(KitIndex start, KitIndex n, KitIndex stride = 1) const {
        assert(n <= 0 ||
               (start >= 0 && start < length_ && start + (n - 1) * stride < length_ && start + (n - 1) * stride >= 0));
        return KitSlice<const T>(data_ + start, n, stride);
    }
    KitSlice<T> all() { return KitSlice<T>(data_, length_, 1); }
    KitSlice<const T> all() const { return KitSlice<const T>(data_, length_, 1); }

    // Applies f to every element, giving a new vector of the same type.
    template <class F>
    Self apply(F f) const {
        Self r = Self::makeUninitialized(length_);
        for (KitIndex i = 0; i < length_; ++i) r.data()[i] = f(data_[i]);
        return r;
    }

protected:
    // A block of n elements, all 0 when zeroed, otherwise unset. Throws
    // std::bad_alloc when memory runs out (callers turn that into an error).
    void allocate(KitIndex n, bool zeroed) {
        KitBlocks::release(data_, std::size_t(capacity_) * sizeof(T));
        data_ = nullptr;
        length_ = 0;
        capacity_ = 0;
        if (n <= 0) return;
        if (static_cast<std::size_t>(n) > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
        std::size_t granted = 0;
        void* raw = KitBlocks::allocate(static_cast<std::size_t>(n) * sizeof(T), zeroed, granted);
        if (raw == nullptr) throw std::bad_alloc();
        data_ = static_cast<T*>(raw);
        length_ = n;
        capacity_ = static_cast<KitIndex>(granted / sizeof(T));
    }

private:
    static bool isZeroBytes(const T& v) {
        const T zero{};
        return std::memcmp(&v, &zero, sizeof(T)) == 0;
    }

    T* data_ = nullptr;
    KitIndex length_ = 0;
    KitIndex capacity_ = 0;
};
