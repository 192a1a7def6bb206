/*
 * Builds the one QApplication shared by the IDE widget tests, through a Google Test global
 * environment registered during static initialisation, on the offscreen platform unless one is
 * already set; post queues a call on its event loop.
 */
#include "IdeTestApplication.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMetaObject>
#include <clocale>

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // Static because QApplication keeps references to argc and argv for its whole lifetime.
        static int argc = 1;
        static char name[] = "test_ide";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
        std::setlocale(LC_NUMERIC, "C");
    }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

private:
    QApplication* app_ = nullptr;
};

[[maybe_unused]] ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

void idetest::post(std::function<void()> f) {
    QMetaObject::invokeMethod(qApp, std::move(f), Qt::QueuedConnection);
}
