#pragma once
// Dispatch - calls into a control by name or by member id, the way a
// container that knows nothing of the control's C++ class reaches it. Names
// and ids are resolved through the control's DispatchTable (names case-blind),
// then the member is run through the meta-object: a method by QMetaMethod, a
// property by QMetaProperty. Arguments are passed as they are to QVariant
// parameters and converted for others; by-reference values are read through.
// Whatever the member raises comes back in the result with an empty value.
// A control belongs to its thread: a call from any other thread is refused
// with the wrong-thread error and runs nothing. A member may run code that
// deletes the control (an event handler of the container); the call then
// answers what the member returned, without touching the control again.

#include <QString>
#include <QVariantList>

#include "platform/automation/DispatchResult.h"

namespace numora {

class AutomationControl;

class Dispatch {
public:
    static DispatchResult call(AutomationControl* control, const QString& name, const QVariantList& args = {});
    static DispatchResult call(AutomationControl* control, int id, const QVariantList& args = {});
    static DispatchResult get(AutomationControl* control, const QString& name);
    static DispatchResult get(AutomationControl* control, int id);
    static DispatchResult put(AutomationControl* control, const QString& name, const QVariant& value);
    static DispatchResult put(AutomationControl* control, int id, const QVariant& value);
};

}  // namespace numora
