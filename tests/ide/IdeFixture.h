#pragma once
// IdeFixture - one IDE main view with every dialog and box replaced by a
// recorder, so tests drive the real widgets and never block on a window
// nobody can close; and a scratch directory that is made current.

#include <gtest/gtest.h>

#include <QTest>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/desktop/AboutBox.h"
#include "common/desktop/InputDialog.h"
#include "ide/InteractiveWindow.h"
#include "ide/QalixView.h"
#include "platform/views/VFileDialog.h"
#include "platform/views/VMessageBox.h"
#include "platform/views/VDeferredStartup.h"
#include "platform/views/VNotifier.h"
#include "support/qt/QtTestApplication.h"
#include "tests/ide/ScratchDirectory.h"

namespace idetest {

struct FileAsk {
    numora::VFileDialog::Mode mode;
    std::string title, pattern, initial;
};

class IdeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        numora::VMessageBox::setIconHook(
            [this](numora::VMessageBox::Icon icon, const std::string& caption, const std::string& text) {
                boxes.push_back(text);
                captions.push_back(caption);
                icons.push_back(icon);
            });
        numora::VMessageBox::setQuestionHook([this](const std::string&, const std::string& text) {
            questions.push_back(text);
            return yes;
        });
        numora::VMessageBox::setChoiceHook([this](const std::string&, const std::string& text) {
            questions.push_back(text);
            using A = numora::VMessageBox::Answer;
            return choice.value_or(yes ? A::Yes : A::No);
        });
        numora::AboutBox::setModalHook([this](const std::string& title, const std::string& text, int ms) {
            abouts.push_back(title + "|" + text);
            aboutTimes.push_back(ms);
        });
        numora::InputDialog::setHook([this](const std::string& prompt, const std::string& initial) {
            prompts.push_back(prompt);
            initials.push_back(initial);
            if (replies.empty()) return std::optional<std::string>();
            std::optional<std::string> r = replies.front();
            replies.erase(replies.begin());
            return r;
        });
        numora::InputDialog::setTwoHook([this](const std::string& title, const std::string& p1, const std::string& v1,
                                               const std::string& p2, const std::string& v2) {
            prompts.push_back(title + "|" + p1 + "=" + v1 + "|" + p2 + "=" + v2);
            return twoReply;
        });
        numora::VFileDialog::setHook([this](numora::VFileDialog::Mode mode, const std::string& title,
                                            const std::string& pattern,
                                            const std::string& initial) -> std::optional<std::string> {
            fileAsks.push_back({mode, title, pattern, initial});
            return fileReply;
        });
        // The view's deferred start-up goes first, so it cannot run inside a test's own passes.
        numora::VNotifier::waitUntil([this] { return view.deferredStartup()->done(); });
        // Its keys work while it is the active window, as on a desktop.
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        abouts.clear();
        aboutTimes.clear();
    }
    void TearDown() override {
        numora::VMessageBox::setIconHook({});
        numora::VMessageBox::setQuestionHook({});
        numora::VMessageBox::setChoiceHook({});
        numora::AboutBox::setModalHook({});
        numora::InputDialog::setHook({});
        numora::InputDialog::setTwoHook({});
        numora::VFileDialog::setHook({});
    }

    double valueOf(const char* name) {
        QalixValueRecord rec{};
        char n[64];
        std::snprintf(n, sizeof n, "%s", name);
        if (view.engine() == nullptr || QalixGetValue(view.engine(), QalixInfoVariable, n, &rec) != 0 ||
            rec.data == nullptr)
            return -1;
        return rec.data[0];
    }
    std::string stringOf(const char* name) {
        QalixValueRecord rec{};
        char n[64];
        std::snprintf(n, sizeof n, "%s", name);
        if (QalixGetValue(view.engine(), QalixInfoVariable, n, &rec) != 0 || rec.type != QalixTypeString) return "?";
        std::string s;
        for (int i = 0; i < rec.rows * rec.cols; ++i) s += char(int(rec.data[i]));
        return s;
    }
    // Posts f to run once a run is in progress (it re-posts itself until then).
    void whenRunning(std::function<void()> f) {
        qttest::post([this, f] {
            if (!view.running()) return whenRunning(f);
            f();
        });
    }

    // Runs f once a run has gone on for a number of passes of the event loop.
    void whenRunningAwhile(std::function<void()> f, int passes = 20) {
        qttest::post([this, f, passes] {
            if (!view.running()) return whenRunningAwhile(f, passes);
            if (passes > 0) return whenRunningAwhile(f, passes - 1);
            f();
        });
    }

    void type(const std::string& line) {
        QTest::keyClicks(view.interactive(), QString::fromLatin1(line.c_str()));
        QTest::keyClick(view.interactive(), Qt::Key_Return);
    }

    numora::QalixView view;
    std::vector<std::string> boxes, captions, questions, abouts, prompts, initials;
    std::vector<int> aboutTimes;
    std::vector<numora::VMessageBox::Icon> icons;
    // The answer to a Yes/No/Cancel question; unset: Yes or No as yes says.
    std::optional<numora::VMessageBox::Answer> choice;
    std::vector<FileAsk> fileAsks;
    std::vector<std::optional<std::string>> replies;
    std::optional<numora::InputDialog::Answers> twoReply;
    std::optional<std::string> fileReply;
    bool yes = true;
};

}  // namespace idetest
