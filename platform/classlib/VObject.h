#pragma once
// Base of every class of the system. Its virtual operations are the ones the engine
// relies on, in this slot order: the destructor, iam (the class descriptor), and the
// archive pair readFrom and storeOn. The base archives nothing; a class that is written
// to archives overrides both. Both answer whether the archive is still sound; a failure
// also stays recorded in the archive (VArchiver::failed).

#include "platform/classlib/VClass.h"

class VArchiver;

class VObject {
public:
    static const VClass classInfo;

    VObject() = default;
    VObject(const VObject&) = default;
    VObject& operator=(const VObject&) = default;
    virtual ~VObject();

    virtual const VClass* iam() const { return &classInfo; }
    virtual bool readFrom(VArchiver& archive);
    virtual bool storeOn(VArchiver& archive) const;

    // Class test following the bases: is this object of class c or derived from it.
    bool isA(const VClass& c) const { return iam()->isA(c); }
};

// Checked downcast: null when obj is not a T by its class descriptor. A descriptor may
// name bases the C++ class does not derive from, so the cast itself is still checked.
template <class T>
T* vclassCast(VObject* obj) {
    return obj && obj->isA(T::classInfo) ? dynamic_cast<T*>(obj) : nullptr;
}
template <class T>
const T* vclassCast(const VObject* obj) {
    return obj && obj->isA(T::classInfo) ? dynamic_cast<const T*>(obj) : nullptr;
}
