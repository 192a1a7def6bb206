#pragma once
// A growable array of object pointers (10 slots at the start); empty slots are null.
// Storing past the end grows the array with null slots. The array does not own its
// members; removeAndDestroyAll deletes them. Archived as an integer slot count and one
// class-tagged object per slot (VArchiver::putObject), so reading makes only the classes
// the archive allows.

#include <vector>

#include "platform/classlib/VObject.h"

class VObjArray : public VObject {
public:
    static const VClass classInfo;
    static constexpr int initialSlots = 10;

    VObjArray() : slots_(initialSlots, nullptr) {}
    const VClass* iam() const override { return &classInfo; }
    bool readFrom(VArchiver& archive) override;
    bool storeOn(VArchiver& archive) const override;

    int size() const { return static_cast<int>(slots_.size()); }
    VObject* at(int index) const;             // null when empty or out of range
    VObject* atPut(int index, VObject* obj);  // answers obj; grows; null for index < 0
    void resize(int slots);                   // shrinking drops (does not delete) members
    void removeAll();                         // empties every slot, size unchanged
    void removeAndDestroyAll();

    VObject** elements() { return slots_.data(); }
    VObject* const* elements() const { return slots_.data(); }

private:
    std::vector<VObject*> slots_;
};
