#pragma once
// AutoReference - a value passed by reference: the caller's own variant,
// which the callee reads (and may write) in place instead of a copy. The
// caller keeps the variant alive for the call; a callee that keeps the value
// beyond the call copies it through (AutoVariant::dereferenced).

#include <QMetaType>
#include <QVariant>

namespace numora {

struct AutoReference {
    QVariant* target = nullptr;
};

}  // namespace numora

Q_DECLARE_METATYPE(numora::AutoReference)
