#pragma once
// PanorelErrors - the errors the engine control raises to its container: the
// one list of their codes and descriptions (help context 0).

#include <cstdint>

#include "platform/automation/DispatchError.h"

namespace numox {

struct PanorelErrors {
    static constexpr uint32_t typeMismatchCode = 1001;
    static constexpr uint32_t dimensionsCode = 1002;
    static constexpr uint32_t unexpectedCode = 1003;
    static constexpr uint32_t outOfMemoryCode = 1004;
    // The standard code of a property that cannot be set while the container runs.
    static constexpr uint32_t setNotSupportedAtRuntimeCode = 0x800A017Eu;

    // A text argument that does not convert to text (or is too long for its use).
    static numora::DispatchError typeMismatch() {
        return {typeMismatchCode, QStringLiteral("Type Mismatch in Parameter")};
    }
    static numora::DispatchError passByReference() {
        return {typeMismatchCode, QStringLiteral("Type Mismatch in Parameter. Pass an array by reference")};
    }
    static numora::DispatchError pass2D() {
        return {dimensionsCode, QStringLiteral("Type Mismatch in Parameter. Pass a 2D array")};
    }
    static numora::DispatchError setValueFailure() {
        return {unexpectedCode, QStringLiteral("Unexpected Failure in SetValue method")};
    }
    static numora::DispatchError getValueFailure() {
        return {unexpectedCode, QStringLiteral("Unexpected Failure in GetValue method")};
    }
    static numora::DispatchError outOfMemory() { return {outOfMemoryCode, QStringLiteral("Out of Memory")}; }
    static numora::DispatchError multiThreadedAtRuntime() {
        return {setNotSupportedAtRuntimeCode, QStringLiteral("You can't change the MultiThreaded property at runtime")};
    }
};

}  // namespace numox
