/*
 * Builds dispatch errors: a plain constructor for the codes a control defines, and ofDispatcher,
 * which pairs each of the dispatcher's own codes with a fixed description.
 */
#include "platform/automation/DispatchError.h"

#include <utility>

namespace numora {

DispatchError::DispatchError(uint32_t code, QString description, int32_t helpContext)
    : code_(code), description_(std::move(description)), helpContext_(helpContext) {}

// A code other than the five listed gets the generic description but keeps its own code.
DispatchError DispatchError::ofDispatcher(uint32_t code) {
    switch (code) {
    case memberNotFound:
        return {code, QStringLiteral("Member not found.")};
    case typeMismatch:
        return {code, QStringLiteral("Type mismatch.")};
    case unknownName:
        return {code, QStringLiteral("Unknown name.")};
    case badParameterCount:
        return {code, QStringLiteral("Invalid number of parameters.")};
    case wrongThread:
        return {code, QStringLiteral("The control was called from a thread other than its own; nothing was run.")};
    default:
        return {code, QStringLiteral("Dispatch failure.")};
    }
}

}  // namespace numora
