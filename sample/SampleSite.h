#pragma once
// SampleSite - the sample's site for the controls it holds: the program runs
// (the controls are used, never designed) and writes in black.

#include "platform/automation/ControlSite.h"

namespace sample {

class SampleSite : public numora::ControlSite {
public:
    bool userMode() const override;
    QColor foreColor() const override;
};

}  // namespace sample
