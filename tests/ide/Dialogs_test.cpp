// The desktop dialogs shown for real on the offscreen platform: the
// one-question input dialog and the waiting about box end their own event
// loops on OK, on Esc, on close, on their timer or when the caller stops them
// (the input dialog also when the window it belongs to closes); the
// two-question form answers both values on OK and nothing otherwise; the
// deferred start-up waits for the main loop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <optional>

#include "support/qt/QtTestApplication.h"
#include "common/desktop/AboutBox.h"
#include "common/desktop/InputDialog.h"
#include "platform/views/VDeferredStartup.h"
#include "platform/views/VNotifier.h"

using numora::AboutBox;
using numora::InputDialog;

namespace {

// Runs act on the visible top-level widget named name, once it is shown.
void whenShown(const char* name, std::function<void(QWidget*)> act) {
    qttest::post([name, act] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(name) && w->isVisible()) return act(w);
        whenShown(name, act);
    });
}

}  // namespace

TEST(InputDialog, HeightGrowsWithEveryFifteenPromptCharacters) {
    struct Case {
        int chars, height;
    } cases[] = {{0, 60}, {14, 60}, {15, 75}, {29, 75}, {30, 90}, {44, 90}, {512, 570}};
    for (const Case& c : cases) EXPECT_EQ(InputDialog::heightFor(c.chars), c.height) << c.chars;
}

TEST(InputDialog, EndsOnOkOnEscOnCloseAndOnStop) {
    enum How { Ok, Esc, Close, Stop };
    struct Case {
        How how;
        const char* typed;
        std::optional<std::string> answer;
    } cases[] = {
        {Ok, "42", "42"},           {Ok, "", "initial"}, {Esc, "42", std::nullopt}, {Close, "42", std::nullopt},
        {Stop, "42", std::nullopt},
    };
    for (const Case& c : cases) {
        bool stop = false;
        whenShown("InputDialog", [&](QWidget* w) {
            auto* d = static_cast<InputDialog*>(w);
            // The initial text is selected, so typing replaces it.
            QTest::keyClicks(d->editLine(), c.typed);
            if (c.how == Ok) d->okButton()->click();
            if (c.how == Esc) QTest::keyClick(d->editLine(), Qt::Key_Escape);
            if (c.how == Close) d->close();
            if (c.how == Stop) stop = true;
        });
        const std::optional<std::string> got =
            InputDialog::ask("Value?", "initial", nullptr, 10, 10, [&] { return stop; });
        EXPECT_EQ(got, c.answer) << int(c.how);
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName() == QLatin1String("InputDialog") && w->isVisible());
}

// The window the question belongs to closes (the program is left): the wait ends unanswered.
TEST(InputDialog, EndsUnansweredWhenItsWindowCloses) {
    QWidget owner;
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    bool asked = false;
    whenShown("InputDialog", [&](QWidget* w) {
        asked = true;
        QTest::keyClicks(static_cast<InputDialog*>(w)->editLine(), "42");
        owner.close();
    });
    EXPECT_EQ(InputDialog::ask("Value?", "", &owner, 10, 10, {}), std::nullopt);
    EXPECT_TRUE(asked);
}

TEST(AboutBox, WaitingBoxEndsOnOkOnEscOnItsTimerAndOnStop) {
    enum How { Ok, Esc, Timer, Stop };
    for (How how : {Ok, Esc, Timer, Stop}) {
        bool stop = false;
        bool shown = false;
        whenShown("AboutBox", [&](QWidget* w) {
            shown = true;
            if (how == Ok) static_cast<AboutBox*>(w)->okButton()->click();
            if (how == Esc) QTest::keyClick(static_cast<AboutBox*>(w)->okButton(), Qt::Key_Escape);
            if (how == Stop) stop = true;
        });
        AboutBox::showWaiting("Pause", "Press OK to continue : ", nullptr, how == Timer ? 1 : 0, 10, 10, 85, 38,
                              [&] { return stop; });
        if (how != Timer) {
            EXPECT_TRUE(shown) << int(how);
        }
    }
}

// The modal box shows its title and message and, with nothing pressed, its timer ends it.
TEST(AboutBox, ModalBoxShowsItsTextAndClosesOnItsTimer) {
    bool shown = false, modal = false;
    std::string title, message;
    // Looked for once, at the box's first event-loop pass, long before its timer runs out.
    qttest::post([&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != QLatin1String("AboutBox") || !w->isVisible()) continue;
            auto* box = static_cast<AboutBox*>(w);
            shown = true;
            modal = box->isModal();
            title = box->windowTitle().toStdString();
            message = box->messageLabel()->text().toStdString();
        }
    });
    AboutBox::showModal("About", "Numora", nullptr, 300);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(modal);
    EXPECT_EQ(title, "About");
    EXPECT_EQ(message, "Numora");
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName() == QLatin1String("AboutBox") && w->isVisible());
}

TEST(DeferredStartup, HookRunsOnceAfterTheMainLoopStartsOrAfterElevenReposts) {
    struct Case {
        bool mainLoop;
        int reposts;
    } cases[] = {{true, 0}, {false, numora::VDeferredStartup::maxReposts + 1}};
    for (const Case& c : cases) {
        numora::VNotifier::setMainLoopRunning(c.mainLoop);
        int runs = 0;
        numora::VDeferredStartup startup([&] { ++runs; });
        startup.post();
        startup.post();
        numora::VNotifier::waitUntil([&] { return startup.done(); });
        for (int i = 0; i < 3; ++i) numora::VNotifier::yield();
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(startup.reposts(), c.reposts);
        numora::VNotifier::setMainLoopRunning(false);
    }
}

TEST(InputDialog, TwoQuestionFormAnswersBothOnOkAndNothingOnCancel) {
    enum How { Ok, Cancel, Close };
    struct Case {
        How how;
        const char* typed;  // replaces the selected first value
        std::optional<InputDialog::Answers> answer;
    } cases[] = {
        {Ok, "", InputDialog::Answers("6", "3e-16")},
        {Ok, "12", InputDialog::Answers("12", "3e-16")},
        {Cancel, "12", std::nullopt},
        {Close, "12", std::nullopt},
    };
    for (const Case& c : cases) {
        QString title;
        bool selected = false;
        whenShown("InputDialog2", [&](QWidget* w) {
            title = w->windowTitle();
            // The first edit line comes first; its text is selected, so typing replaces it.
            QLineEdit* first = w->findChildren<QLineEdit*>().value(0);
            if (first != nullptr) {
                selected = first->hasSelectedText();
                QTest::keyClicks(first, c.typed);
            }
            for (QPushButton* b : w->findChildren<QPushButton*>()) {
                if (c.how == Ok && b->text() == QStringLiteral("OK")) b->click();
                if (c.how == Cancel && b->text() == QStringLiteral("Cancel")) b->click();
            }
            if (c.how == Close) w->close();
        });
        const std::optional<InputDialog::Answers> got =
            InputDialog::askTwo("Numora Format", "Digits :", "6", "Precision :", "3e-16", nullptr);
        EXPECT_EQ(got, c.answer) << int(c.how);
        EXPECT_EQ(title, QStringLiteral("Numora Format"));
        EXPECT_TRUE(selected);
    }
}
