#pragma once
// GraphControlFixture - a container of graph controls for the tests, without
// forms: the control library registered in a scratch configuration folder,
// controls created by ProgID on one shown form and called by name only, and
// an engine (through its C interface, on this thread) whose graph-window
// requests the container answers with the controls' window handles, slot by
// slot, as the sample container does through the engine control.

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "numeng1.h"
#include "platform/automation/AutomationControl.h"
#include "platform/automation/ControlRegistry.h"
#include "platform/automation/ControlSite.h"
#include "platform/automation/Dispatch.h"
#include "platform/views/WidgetIds.h"
#include "support/controls/ConfigFolder.h"

class GraphControlFixture : public ::testing::Test, public numora::ControlSite {
protected:
    static constexpr const char* progId = "Panorel.GraphCtrl.1";

    void SetUp() override {
        QString error;
        ASSERT_TRUE(numora::ControlRegistry::registerLibrary(QStringLiteral(NUMOXG_PLUGIN), &error))
            << error.toStdString();
        form = std::make_unique<QWidget>();
        form->resize(640, 480);
        form->show();
    }
    void TearDown() override {
        if (engine != nullptr) CloseQalix(engine);
        form.reset();
    }

    bool userMode() const override { return running; }

    // A control on the form at that place (created as a container creates one).
    numora::AutomationControl* place(const QRect& at) {
        QString error;
        numora::AutomationControl* c =
            numora::ControlRegistry::createControl(QString::fromLatin1(progId), form.get(), this, {}, &error);
        EXPECT_NE(c, nullptr) << error.toStdString();
        if (c == nullptr) return nullptr;
        c->setGeometry(at);
        c->show();
        return c;
    }
    static numora::DispatchResult call(numora::AutomationControl* c, const char* name, const QVariantList& args = {}) {
        return numora::Dispatch::call(c, QString::fromLatin1(name), args);
    }
    static int32_t handleOf(numora::AutomationControl* c) { return call(c, "GetWinHandle").value.toInt(); }
    static QWidget* graphWindowOf(numora::AutomationControl* c) { return numora::WidgetIds::widget(handleOf(c)); }

    // Runs program text in the engine (made at first use); slot k of the graphics draws
    // into answers[k % size] (the window handles the container names).
    int run(const std::string& text) {
        if (engine == nullptr) {
            InitQalix(&engine);
            QalixSetCallBack(engine, QalixGraphWindow, this, reinterpret_cast<void*>(&answerGraphWindow));
        }
        return QalixScript(engine, text.c_str(), 0, 1);
    }
    std::vector<int32_t> answers;
    std::vector<int> slotsAsked;

    controltest::ConfigFolder config;
    std::unique_ptr<QWidget> form;
    bool running = true;
    QalixProgram* engine = nullptr;

private:
    static int answerGraphWindow(int, int slot, void* out, void* ctx) {
        auto* self = static_cast<GraphControlFixture*>(ctx);
        self->slotsAsked.push_back(slot);
        const int32_t h = self->answers.empty() ? 0 : self->answers[std::size_t(slot) % self->answers.size()];
        *static_cast<int32_t*>(out) = h;
        return 0;
    }
};
