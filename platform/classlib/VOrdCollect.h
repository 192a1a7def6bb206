#pragma once
// An ordered collection of object pointers. It refers to its members and does not own
// them: destroying it frees only its own storage; removeAndDestroyAll deletes them.
// elements() exposes the member array so that callers may sort it in place.

#include <vector>

#include "platform/classlib/VObject.h"

class VOrdCollect : public VObject {
public:
    static const VClass classInfo;

    VOrdCollect() = default;
    const VClass* iam() const override { return &classInfo; }

    VObject* add(VObject* obj);                  // at the end; answers obj
    VObject* insertAt(int index, VObject* obj);  // before index (at the end when past it)
    int count() const { return static_cast<int>(items_.size()); }
    VObject* at(int index) const;                 // null when out of range
    VObject* removeAt(int index);                 // answers the removed member or null
    VObject* replaceAt(int index, VObject* obj);  // answers the old member or null
    int indexOf(const VObject* obj) const;        // -1 when not a member
    void removeAll();
    void removeAndDestroyAll();

    VObject** elements() { return items_.data(); }
    VObject* const* elements() const { return items_.data(); }

private:
    std::vector<VObject*> items_;
};
