/*
 * These are the defaults of a site that overrides nothing: user mode and black text.
 */
#include "platform/automation/ControlSite.h"

namespace numora {

ControlSite::~ControlSite() = default;

bool ControlSite::userMode() const { return true; }

QColor ControlSite::foreColor() const { return QColor(0, 0, 0); }

}  // namespace numora
