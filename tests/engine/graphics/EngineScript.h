#pragma once
// EngineScript - one engine on its own thread, as a host runs it: each step
// evaluates program text and may read the engine's state there, while the
// test's thread, the GUI thread, pumps events (and may drive the windows)
// until the engine is done.

#include <QCoreApplication>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "QtTestApplication.h"
#include "engine/support/EngineHost.h"

struct EngineScript {
    std::vector<std::function<void(EngineHost&)>> steps;
    std::atomic<bool> done{false};
    std::thread thread;

    ~EngineScript() {
        if (thread.joinable()) finish();
    }
    void start() {
        thread = std::thread([this] {
            {
                EngineHost host;
                // Without a host answering for windows, plots open their own in the MDI area.
                QalixSetCallBack(host.engine(), QalixGraphWindow, nullptr, nullptr);
                for (auto& step : steps) step(host);
            }
            QMetaObject::invokeMethod(qApp, [this] { done = true; }, Qt::QueuedConnection);
        });
    }
    void finish() {
        qttest::pumpUntil([this] { return done.load(); });
        thread.join();
    }
    void run() {
        start();
        finish();
    }
};
