/*
 * Fixed answers: the site reports run mode and black text.
 */
#include "sample/SampleSite.h"

namespace sample {

bool SampleSite::userMode() const { return true; }

QColor SampleSite::foreColor() const { return QColor(0, 0, 0); }

}  // namespace sample
