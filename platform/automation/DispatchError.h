#pragma once
// DispatchError - what a control reports when a call by name or id fails: a
// code, a description and a help context, raised to the container as the
// result of the call (never as a C++ exception). Controls define their own
// codes; the dispatcher's own failures (a name the control does not have, a
// wrong number of arguments, an argument of the wrong type, a property that
// cannot be written, a call from a thread other than the control's) have the
// codes below.

#include <QString>
#include <cstdint>

namespace numora {

class DispatchError {
public:
    // The dispatcher's own failures.
    static constexpr uint32_t memberNotFound = 0x80020003u;
    static constexpr uint32_t typeMismatch = 0x80020005u;
    static constexpr uint32_t unknownName = 0x80020006u;
    static constexpr uint32_t badParameterCount = 0x8002000Eu;
    // The standard code of an interface called from a thread it does not belong to.
    static constexpr uint32_t wrongThread = 0x8001010Eu;

    DispatchError() = default;
    DispatchError(uint32_t code, QString description, int32_t helpContext = 0);

    // True when this is an error (a code other than 0).
    explicit operator bool() const { return code_ != 0; }
    uint32_t code() const { return code_; }
    const QString& description() const { return description_; }
    int32_t helpContext() const { return helpContext_; }

    // The dispatcher's failures with their descriptions.
    static DispatchError ofDispatcher(uint32_t code);

private:
    uint32_t code_ = 0;
    QString description_;
    int32_t helpContext_ = 0;
};

}  // namespace numora
