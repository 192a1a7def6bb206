/*
 * Builds the test program's single QApplication in a gtest global environment before the first
 * test and deletes it after the last, on the offscreen platform unless QT_QPA_PLATFORM is already
 * set.
 */
#include "support/qt/QtTestApplication.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <clocale>

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // Static, because QApplication keeps its argc and argv for its whole life.
        static int argc = 1;
        static char name[] = "numora_widget_tests";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
        // Reset after the QApplication is built, since Qt sets the C locale from the environment
        // then; "C" keeps a point as the decimal mark.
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

void qttest::pumpUntil(const std::function<bool()>& done) {
    QCoreApplication::processEvents();
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void qttest::post(std::function<void()> f) { QMetaObject::invokeMethod(qApp, std::move(f), Qt::QueuedConnection); }
