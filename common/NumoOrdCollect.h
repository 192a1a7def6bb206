#pragma once
// The class library's ordered collection under the system's own class name. It refers
// to its members and does not own them; elements() lets callers sort them in place.

#include "platform/classlib/VOrdCollect.h"

class NumoOrdCollect : public VOrdCollect {
public:
    static const VClass classInfo;

    NumoOrdCollect() = default;
    const VClass* iam() const override { return &classInfo; }
};
