/*
 * Keeps members in a vector in insertion order without owning them. Lookups and removals check the
 * index and answer null when it is out of range; indexOf compares pointers, not contents.
 */
#include "platform/classlib/VOrdCollect.h"

const VClass VOrdCollect::classInfo("VOrdCollect", vclassFactory<VOrdCollect>(), sizeof(VOrdCollect),
                                    {&VObject::classInfo});

VObject* VOrdCollect::add(VObject* obj) {
    items_.push_back(obj);
    return obj;
}

VObject* VOrdCollect::insertAt(int index, VObject* obj) {
    // A negative index inserts at the front and one at or past count() appends; for example,
    // insertAt(99, p) on 3 members puts p at 3.
    if (index < 0) index = 0;
    if (index >= count())
        items_.push_back(obj);
    else
        items_.insert(items_.begin() + index, obj);
    return obj;
}

VObject* VOrdCollect::at(int index) const { return index >= 0 && index < count() ? items_[index] : nullptr; }

VObject* VOrdCollect::removeAt(int index) {
    if (index < 0 || index >= count()) return nullptr;
    VObject* obj = items_[index];
    items_.erase(items_.begin() + index);
    return obj;
}

VObject* VOrdCollect::replaceAt(int index, VObject* obj) {
    if (index < 0 || index >= count()) return nullptr;
    VObject* old = items_[index];
    items_[index] = obj;
    return old;
}

int VOrdCollect::indexOf(const VObject* obj) const {
    for (int i = 0; i < count(); ++i)
        if (items_[i] == obj) return i;
    return -1;
}

void VOrdCollect::removeAll() { items_.clear(); }

void VOrdCollect::removeAndDestroyAll() {
    // Take the members out first: a member's destructor must not see itself listed.
    std::vector<VObject*> doomed;
    doomed.swap(items_);
    for (VObject* obj : doomed) delete obj;
}
