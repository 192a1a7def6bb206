#pragma once
// ControlSite - what a container tells the controls it holds: its ambient
// properties. A control asks its site whether the container is running its
// program (user mode) or being designed, and which colour to write in. A
// control without a site takes the defaults, which are those of a running
// container.

#include <QColor>

namespace numora {

class ControlSite {
public:
    virtual ~ControlSite();
    // True while the container runs (controls are used, not edited).
    virtual bool userMode() const;
    virtual QColor foreColor() const;
};

}  // namespace numora
