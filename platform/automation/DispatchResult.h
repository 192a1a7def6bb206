#pragma once
// DispatchResult - the outcome of a call by name or id: the value the member
// answered, or the error it raised (then the value is empty).

#include <QVariant>

#include "platform/automation/DispatchError.h"

namespace numora {

struct DispatchResult {
    QVariant value;
    DispatchError error;

    bool ok() const { return !error; }
};

}  // namespace numora
