/*
 * Implements AutoArray as one implicitly shared Data block. The block holds the bounds, the
 * element count, a byte tally and three element vectors, of which only the one matching the type
 * is ever filled. create checks the type and the bounds, multiplies the counts without overflow
 * against the process-wide limit, and allocates. offsetOf turns indices into the flat,
 * column-major offset that element, setElement, text and setText take. setText keeps the byte
 * tally current, so texts can grow only within the limit read at the time of each call.
 */
#include "platform/automation/AutoArray.h"

#include <atomic>
#include <limits>
#include <new>

#include "platform/automation/AutoType.h"

namespace numora {

namespace {

// Atomic so that setMemoryLimit and the checks in create and setText do not race across threads;
// the maximum means only allocation itself can fail.
std::atomic<int64_t> limitBytes{std::numeric_limits<int64_t>::max()};

// Bytes of one element slot, for example 8 for Double; 0 marks every other type, which create
// refuses.
int64_t slotBytes(uint16_t type) {
    switch (type) {
    case AutoType::Double:
        return int64_t(sizeof(double));
    case AutoType::Text:
        return int64_t(sizeof(QString));
    case AutoType::Variant:
        return int64_t(sizeof(QVariant));
    default:
        return 0;
    }
}

// Counts UTF-16 units at two bytes each, so "abc" adds 6; spare capacity is not counted.
int64_t textBytes(const QString& s) { return int64_t(s.size()) * int64_t(sizeof(QChar)); }

}  // namespace

struct AutoArray::Data : QSharedData {
    uint16_t type = AutoType::Empty;
    std::vector<Bound> bounds;
    int64_t count = 0;
    // Starts as count times the slot size; setText then adds and removes text bytes.
    int64_t bytes = 0;  // slots and texts, against the memory limit
    std::vector<double> reals;
    std::vector<QString> texts;
    std::vector<QVariant> values;
};

AutoArray::AutoArray() = default;
AutoArray::~AutoArray() = default;
AutoArray::AutoArray(const AutoArray&) = default;
AutoArray& AutoArray::operator=(const AutoArray&) = default;

AutoArray AutoArray::create(uint16_t elementType, const std::vector<Bound>& bounds) {
    AutoArray a;
    const int64_t slot = slotBytes(elementType);
    if (slot == 0 || bounds.empty()) return a;
    const int64_t limit = limitBytes.load();
    int64_t count = 1;
    // A zero-count dimension gives a valid array with no elements: the loop is skipped, bytes
    // stays 0 and doubles() answers null.
    for (const Bound& b : bounds)
        if (b.count == 0) count = 0;
    for (std::size_t k = 0; count != 0 && k < bounds.size(); ++k) {
        // Checked before multiplying, so the product never passes 64 bits.
        if (count > limit / slot / int64_t(bounds[k].count)) return a;
        count *= int64_t(bounds[k].count);
    }
    try {
        auto* d = new Data;
        // d_ owns the block before the vectors are filled, so if a fill throws, the reset below
        // frees it and the caller gets an invalid array instead of an exception.
        a.d_ = d;
        d->type = elementType;
        d->bounds = bounds;
        d->count = count;
        d->bytes = count * slot;
        const auto n = std::size_t(count);
        // The final else is the Variant case, since slotBytes admits only these three types.
        if (elementType == AutoType::Double)
            d->reals.assign(n, 0.0);
        else if (elementType == AutoType::Text)
            d->texts.resize(n);
        else
            d->values.resize(n);
    } catch (const std::bad_alloc&) {
        a.d_.reset();
    }
    return a;
}

bool AutoArray::isValid() const { return d_ != nullptr; }

uint16_t AutoArray::elementType() const { return d_ ? d_->type : uint16_t(AutoType::Empty); }

int AutoArray::dimensions() const { return d_ ? int(d_->bounds.size()) : 0; }

// Dimensions count from 1, and out is written only when true is answered.
bool AutoArray::lowerBound(int dimension, int32_t* out) const {
    if (dimension < 1 || dimension > dimensions()) return false;
    *out = d_->bounds[std::size_t(dimension - 1)].lower;
    return true;
}

bool AutoArray::upperBound(int dimension, int32_t* out) const {
    if (dimension < 1 || dimension > dimensions()) return false;
    const Bound& b = d_->bounds[std::size_t(dimension - 1)];
    // Computed in 64 bits: a lower bound of 2147483647 with count 2 gives 2147483648, which is
    // refused rather than wrapped.
    const int64_t upper = int64_t(b.lower) + int64_t(b.count) - 1;
    if (upper > std::numeric_limits<int32_t>::max()) return false;
    *out = int32_t(upper);
    return true;
}

bool AutoArray::extent(int dimension, int32_t* out) const {
    int32_t lower = 0, upper = 0;
    if (!lowerBound(dimension, &lower) || !upperBound(dimension, &upper)) return false;
    const int64_t n = int64_t(upper) - int64_t(lower) + 1;
    if (n > std::numeric_limits<int32_t>::max()) return false;
    *out = int32_t(n);
    return true;
}

int64_t AutoArray::elementCount() const { return d_ ? d_->count : 0; }

// The stride is the product of the earlier counts. With bounds {1, 3} and {0, 4}, indices {2, 3}
// give 1 + 3 * 3 = 10.
int64_t AutoArray::offsetOf(const std::vector<int32_t>& indices) const {
    if (!d_ || indices.size() != d_->bounds.size()) return -1;
    int64_t offset = 0, stride = 1;
    for (std::size_t k = 0; k < indices.size(); ++k) {
        const Bound& b = d_->bounds[k];
        const int64_t i = int64_t(indices[k]) - int64_t(b.lower);
        if (i < 0 || i >= int64_t(b.count)) return -1;
        offset += i * stride;
        stride *= int64_t(b.count);
    }
    return offset;
}

const double* AutoArray::doubles() const { return d_ && !d_->reals.empty() ? d_->reals.data() : nullptr; }

double* AutoArray::doubles() { return d_ && !d_->reals.empty() ? d_->reals.data() : nullptr; }

QVariant AutoArray::element(int64_t offset) const {
    if (!d_ || offset < 0 || offset >= d_->count) return QVariant();
    const auto i = std::size_t(offset);
    switch (d_->type) {
    case AutoType::Double:
        return QVariant(d_->reals[i]);
    case AutoType::Text:
        return QVariant(d_->texts[i]);
    default:
        return d_->values[i];
    }
}

bool AutoArray::setElement(int64_t offset, const QVariant& value) {
    if (!d_ || offset < 0 || offset >= d_->count) return false;
    const auto i = std::size_t(offset);
    switch (d_->type) {
    case AutoType::Double: {
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (!ok) return false;
        d_->reals[i] = v;
        return true;
    }
    case AutoType::Text:
        if (value.metaType() != QMetaType::fromType<QString>()) return false;
        return setText(offset, value.toString());
    default:
        d_->values[i] = value;
        return true;
    }
}

QString AutoArray::text(int64_t offset) const {
    if (!d_ || d_->type != AutoType::Text || offset < 0 || offset >= d_->count) return QString();
    return d_->texts[std::size_t(offset)];
}

bool AutoArray::setText(int64_t offset, const QString& value) {
    if (!d_ || d_->type != AutoType::Text || offset < 0 || offset >= d_->count) return false;
    const auto i = std::size_t(offset);
    // The old text's bytes are swapped for the new: a tally of 100 with "ab" replaced by "abcde"
    // becomes 106. Past the limit, the element is left unchanged.
    const int64_t bytes = d_->bytes - textBytes(d_->texts[i]) + textBytes(value);
    if (bytes > limitBytes.load()) return false;
    d_->texts[i] = value;
    d_->bytes = bytes;
    return true;
}

// Existing arrays are not shrunk; the new limit applies from the next create or setText.
void AutoArray::setMemoryLimit(int64_t bytes) { limitBytes.store(bytes); }

int64_t AutoArray::memoryLimit() { return limitBytes.load(); }

}  // namespace numora
