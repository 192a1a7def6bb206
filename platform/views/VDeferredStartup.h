#pragma once
// VDeferredStartup - runs a program's start-up hook once the main loop really
// runs. The view posts the start-up message while it is being built; a nested
// loop that dispatches it before the main loop has started (a box shown
// during construction) posts it again, at most ten times, so the start-up
// waits for the main loop without waiting forever. The hook runs at most
// once, however many messages were posted.

#include <QObject>
#include <functional>

namespace numora {

class VDeferredStartup : public QObject {
public:
    static constexpr int maxReposts = 10;

    explicit VDeferredStartup(std::function<void()> hook, QObject* parent = nullptr);

    // Posts one start-up message.
    void post();
    bool done() const { return done_; }
    int reposts() const { return reposts_; }

protected:
    bool event(QEvent* e) override;

private:
    std::function<void()> hook_;
    bool done_ = false;
    int reposts_ = 0;
};

}  // namespace numora
