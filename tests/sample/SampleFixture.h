#pragma once
// SampleFixture - the sample container started as a person starts it, with its
// control libraries registered in a scratch configuration folder: the main
// form shown (the second form beside it), and the test watching the engine
// control's events through a sink of its own, so it can wait for each run to
// end (CalcDone) without sleeping. Modal windows go through the dialog hook,
// which a test sets to answer them; one nobody expected fails the test.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>
#include <memory>
#include <vector>

#include "platform/automation/AutoVariant.h"
#include "platform/automation/AutomationControl.h"
#include "platform/automation/ControlRegistry.h"
#include "platform/automation/Dispatch.h"
#include "platform/automation/EventSink.h"
#include "platform/automation/ModalHook.h"
#include "sample/NumoraX1Form.h"
#include "support/controls/ConfigFolder.h"
#include "support/qt/QtTestApplication.h"

class SampleFixture : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* plugin : {NUMOX_PLUGIN, NUMOXG_PLUGIN}) {
            QString error;
            ASSERT_TRUE(numora::ControlRegistry::registerLibrary(QString::fromLatin1(plugin), &error))
                << error.toStdString();
        }
        numora::ModalHook::setHook([this](QDialog& d) {
            if (answer) return answer(d);
            ADD_FAILURE() << "a modal window nobody answers: " << d.objectName().toStdString();
            return int(QDialog::Rejected);
        });
        form = std::make_unique<sample::NumoraX1Form>();
        ASSERT_TRUE(form->setupErrors().isEmpty()) << form->setupErrors().join('\n').toStdString();
        ASSERT_NE(form->engineControl(), nullptr);
        sink = std::make_unique<numora::EventSink>(form->engineControl(),
                                                   [this](const numora::EventSink::Event& e) { events.push_back(e); });
        form->show();
        // Loading the form ran "startup".
        waitForRuns(1);
    }
    void TearDown() override {
        sink.reset();
        form.reset();
        numora::ModalHook::setHook({});
    }

    template <typename T>
    T* child(const char* name) const {
        T* w = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Presses a button of the main form.
    void press(const char* name) const {
        if (QPushButton* b = child<QPushButton>(name)) b->click();
    }
    QString output() const { return child<QPlainTextEdit>("OutWin")->toPlainText(); }
    QStringList listed() const {
        QStringList names;
        const QListWidget* list = child<QListWidget>("VarList");
        for (int i = 0; i < list->count(); ++i) names << list->item(i)->text();
        return names;
    }
    void select(const QString& name) const {
        QListWidget* list = child<QListWidget>("VarList");
        const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        list->setCurrentItem(found[0]);
    }

    int count(int id) const {
        int n = 0;
        for (const numora::EventSink::Event& e : events) n += e.id == id;
        return n;
    }
    std::vector<numora::EventSink::Event> named(const char* name) const {
        std::vector<numora::EventSink::Event> out;
        for (const numora::EventSink::Event& e : events)
            if (e.name == QLatin1String(name)) out.push_back(e);
        return out;
    }
    // Runs the GUI thread until n runs in all have ended, and the notices that follow
    // a run's end have been fired.
    void waitForRuns(int n) {
        qttest::pumpUntil([&] { return count(calcDone) >= n; });
        // The worker posts a run's AppError just after its CalcDone and lets go of the
        // engine only then: once an engine call is through, every notice is queued.
        numora::Dispatch::call(form->engineControl(), QStringLiteral("GetValue"),
                               {QStringLiteral("_NUMOPWD"), QString()});
        QCoreApplication::processEvents();
    }
    // Puts text in the command window and runs it (the whole text, or the selection
    // from..to when given), waiting for the run to end.
    void runCommand(const QString& text, int from = -1, int to = -1) {
        QPlainTextEdit* cmd = child<QPlainTextEdit>("CmdText");
        cmd->setPlainText(text);
        if (from >= 0) {
            QTextCursor c = cmd->textCursor();
            c.setPosition(from);
            c.setPosition(to, QTextCursor::KeepAnchor);
            cmd->setTextCursor(c);
        }
        const int before = count(calcDone);
        press("RunButton");
        waitForRuns(before + 1);
    }

    static constexpr int calcDone = 8;
    static constexpr int appError = 1;

    controltest::ConfigFolder config;
    std::unique_ptr<sample::NumoraX1Form> form;
    std::unique_ptr<numora::EventSink> sink;
    std::vector<numora::EventSink::Event> events;
    // Answers a modal window (its result); unset, modal windows fail the test.
    std::function<int(QDialog&)> answer;
};
