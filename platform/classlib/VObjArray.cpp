/*
 * Holds non-owning object pointers in a vector whose null entries are empty slots. atPut grows the
 * vector on demand. storeOn writes the slot count and then each slot through the archiver.
 * readFrom builds a fresh vector and replaces the slots only when every object was read.
 */
#include "platform/classlib/VObjArray.h"

#include <algorithm>

#include "platform/classlib/VArchiver.h"

const VClass VObjArray::classInfo("VObjArray", vclassFactory<VObjArray>(), sizeof(VObjArray), {&VObject::classInfo});

VObject* VObjArray::at(int index) const { return index >= 0 && index < size() ? slots_[index] : nullptr; }

VObject* VObjArray::atPut(int index, VObject* obj) {
    if (index < 0) return nullptr;
    if (index >= size()) {
        // Growth doubles from the current size, with a floor of 16. For example, 10 slots and
        // atPut(40) give max(20, 41) = 41.
        std::size_t grown = slots_.size() < 8 ? 16 : slots_.size() * 2;
        slots_.resize(std::max<std::size_t>(grown, std::size_t(index) + 1), nullptr);
    }
    slots_[index] = obj;
    return obj;
}

void VObjArray::resize(int slots) { slots_.resize(slots < 0 ? 0 : std::size_t(slots), nullptr); }

void VObjArray::removeAll() { std::fill(slots_.begin(), slots_.end(), nullptr); }

void VObjArray::removeAndDestroyAll() {
    for (VObject*& slot : slots_) {
        VObject* obj = slot;
        slot = nullptr;
        delete obj;
    }
}

bool VObjArray::storeOn(VArchiver& archive) const {
    archive.putInteger(size());
    for (VObject* obj : slots_) archive.putObject(obj);
    return !archive.failed();
}

namespace {

// Deletes what a failed read had made so far, arrays read inside it included (the
// reader, not the array, owns those members until the read succeeds).
void destroyRead(VObject* obj) {
    if (auto* arr = vclassCast<VObjArray>(obj)) {
        for (int i = 0; i < arr->size(); ++i) destroyRead(arr->at(i));
        arr->removeAll();
    }
    delete obj;
}

}  // namespace

bool VObjArray::readFrom(VArchiver& archive) {
    // Old members are dropped without being deleted and the size is kept; a failed read leaves the
    // array in this state.
    removeAll();
    std::int32_t n = 0;
    // Every slot takes at least the 4 bytes of its class-name length.
    if (!archive.getInteger(n) || n < 0 || !archive.require(std::int64_t(n) * 4)) {
        // A negative count, or one that require rejects, marks the archive failed before anything
        // is allocated.
        archive.fail();
        return false;
    }
    std::vector<VObject*> read;
    read.reserve(std::size_t(n));
    for (std::int32_t i = 0; i < n; ++i) {
        bool ok = true;
        VObject* obj = archive.getObject(&ok);
        if (!ok) {
            for (VObject* done : read) destroyRead(done);
            return false;
        }
        read.push_back(obj);
    }
    // The size becomes n, so slots from before beyond n are gone.
    slots_ = std::move(read);
    return true;
}
