/*
 * Defines the root descriptor with no bases, and archive hooks that read and write nothing and
 * only report the archive's state.
 */
#include "platform/classlib/VObject.h"

#include "platform/classlib/VArchiver.h"

const VClass VObject::classInfo("VObject", vclassFactory<VObject>(), sizeof(VObject));

VObject::~VObject() = default;

bool VObject::readFrom(VArchiver& archive) { return !archive.failed(); }

bool VObject::storeOn(VArchiver& archive) const { return !archive.failed(); }
