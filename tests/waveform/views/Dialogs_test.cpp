// The waveform editor's dialogs driven through their controls: the DSP mode set-up, the
// expression entry, the progress window, and Esc in the one-question dialog of every prompt.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WaveRig.h"
#include "common/desktop/InputDialog.h"
#include "support/qt/QtTestApplication.h"
#include "waveform/Setup.h"
#include "waveform/views/AbortBar.h"
#include "waveform/views/DspStartupDialog.h"
#include "waveform/views/ExprInput.h"
#include "waveform/views/MyEditLine.h"
#include "waveform/views/OutputSetupDialog.h"
#include "waveform/views/StatusView.h"
#include "waveform/views/InputSetupDialog.h"
#include "waveform/views/ValueDisplay.h"
#include "waveform/views/WaveActions.h"
#include "waveform/views/WaveEditView.h"

using wavetest::WaveRig;

namespace {

std::string textOf(const QLineEdit* e) { return e->text().toStdString(); }

// Types text into a field the way a person does: into it, then on to the next.
void typeInto(QLineEdit* field, const char* text) {
    QWidget* window = field->window();
    if (!window->isActiveWindow()) {
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([window] { return window->isActiveWindow(); }));
    }
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, QString::fromLatin1(text));
}

void leave(QWidget* field) { field->clearFocus(); }

// Every label and button of a dialog shows its whole text at the dialog's font, and no
// two of them overlap.
void expectTextsWhole(QWidget* dialog) {
    std::vector<QWidget*> texts;
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        QString text;
        if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
        if (text.isEmpty() || w->isHidden()) continue;
        EXPECT_GE(w->width(), w->sizeHint().width()) << text.toStdString();
        EXPECT_LE(w->geometry().right(), dialog->width()) << text.toStdString();
        texts.push_back(w);
    }
    for (QWidget* a : texts)
        for (QWidget* b : texts)
            if (a != b && a->parentWidget() == b->parentWidget()) {
                EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                    << a->objectName().toStdString() << " " << b->objectName().toStdString();
            }
}

}  // namespace

TEST_F(WaveRig, SetupDialogDerivesTheSampleFields) {
    ::Setup setup(nullptr, (dir / "none.cfg").string());
    ASSERT_EQ(setup.setNumPoints(256, false), 0);
    ASSERT_EQ(setup.setFrequency(1000), 0);
    DspStartupDialog d(app.get(), setup);
    d.show();
    EXPECT_EQ(d.sizeBox()->currentText(), QStringLiteral("256"));
    EXPECT_EQ(d.size(), 256);
    EXPECT_EQ(textOf(d.blockFrequency()), "1000");
    EXPECT_EQ(textOf(d.sampleFrequency()), "2.56e+05");
    EXPECT_EQ(textOf(d.sampleTime()), "3.9063e-06");
    EXPECT_EQ(textOf(d.amplitude()), "1");
    EXPECT_EQ(textOf(d.yValues()), "1");
    EXPECT_TRUE(d.modeButton(1)->isChecked());
    EXPECT_TRUE(d.overflowButton(0)->isChecked());
    EXPECT_FALSE(d.yValues()->isEnabled());

    // A sample time typed and left: the other two follow from it.
    typeInto(d.sampleTime(), "1e-5");
    EXPECT_EQ(d.currentField(), DspStartupDialog::sampleTimeField);
    leave(d.sampleTime());
    EXPECT_EQ(textOf(d.sampleFrequency()), "1e+05");
    EXPECT_EQ(textOf(d.blockFrequency()), "390.62");  // 390.625 to 5 digits
    EXPECT_EQ(d.currentField(), DspStartupDialog::noField);
    // 0 or a negative number there is not used: all three come back from the block frequency.
    for (const char* bad : {"0", "-2", "x"}) {
        typeInto(d.sampleTime(), bad);
        leave(d.sampleTime());
        EXPECT_EQ(textOf(d.sampleFrequency()), "99999") << bad;  // 256 * 390.62
        EXPECT_EQ(textOf(d.sampleTime()), "1e-05") << bad;
    }
    // A sample frequency and Apply (or Enter while the field is current).
    typeInto(d.sampleFrequency(), "512000");
    d.applyButton()->click();
    EXPECT_EQ(textOf(d.blockFrequency()), "2000");
    EXPECT_EQ(textOf(d.sampleTime()), "1.9531e-06");
    typeInto(d.sampleFrequency(), "25600");
    QTest::keyClick(d.sampleFrequency(), Qt::Key_Return);
    EXPECT_EQ(textOf(d.blockFrequency()), "100");
    EXPECT_TRUE(d.isVisible());

    // Sizes are held within 8 ... 2048; a new size recomputes the fields.
    d.sizeBox()->setEditText(QStringLiteral("3"));
    EXPECT_EQ(d.size(), 8);
    EXPECT_EQ(textOf(d.sampleFrequency()), "800");
    d.sizeBox()->setEditText(QStringLiteral("5000"));
    EXPECT_EQ(d.size(), 2048);

    // X/Y mode: the four V/T fields off, the amplitude from "Y Values".
    d.modeButton(0)->click();
    EXPECT_TRUE(d.yValues()->isEnabled());
    for (QLineEdit* e : {d.amplitude(), static_cast<QLineEdit*>(d.blockFrequency()),
                         static_cast<QLineEdit*>(d.sampleFrequency()), static_cast<QLineEdit*>(d.sampleTime())})
        EXPECT_FALSE(e->isEnabled());
    typeInto(d.yValues(), "2.5");
    d.sizeBox()->setCurrentIndex(1);  // "64"
    d.overflowButton(2)->click();
    d.okButton()->click();
    EXPECT_TRUE(d.closedByOk());
    EXPECT_EQ(setup.MentalMode, 0);
    EXPECT_EQ(setup.OverflowControl, 2);
    EXPECT_EQ(setup.amplitude(), 2.5);
    EXPECT_EQ(setup.numDataPts(), 64);
    EXPECT_EQ(setup.frequency(), 1000.0);  // X/Y mode leaves the block frequency
    EXPECT_DOUBLE_EQ(setup.grid().timeSpacing, 64 * 0.125 * 1e-6);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(WaveRig, SetupDialogRefusalsKeepItOpen) {
    ::Setup setup(nullptr, (dir / "none.cfg").string());
    int changes = 0, resizes = 0;
    DspStartupDialog d(
        app.get(), setup, [&](int) { ++changes; },
        [&](int) {
            ++resizes;
            return true;
        });
    d.show();
    // An amplitude out of range: its message, and the dialog stays.
    typeInto(d.amplitude(), "0");
    d.okButton()->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Error|Amplitude value is out of range, try again");
    EXPECT_FALSE(d.closedByOk());
    EXPECT_EQ(changes, 0);
    typeInto(d.amplitude(), "3");
    typeInto(d.blockFrequency(), "-1");
    QTest::mouseClick(d.okButton(), Qt::LeftButton);  // the field loses the focus to the button
    // The negative frequency was not used when the field was left: it came back from the
    // sample frequency, so OK takes the old one.
    EXPECT_EQ(textOf(d.blockFrequency()), "100");
    EXPECT_TRUE(d.closedByOk());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(setup.amplitude(), 3.0);

    // A new size asks whether to stretch all waveforms; Cancel leaves everything as it was.
    boxes.clear();
    DspStartupDialog again(app.get(), setup, {}, [&](int) {
        ++resizes;
        return true;
    });
    again.show();
    again.sizeBox()->setCurrentIndex(1);  // "64"
    again.okButton()->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Resizing !|Do you want to stretch / shrink ALL waveforms to fit new size ?");
    EXPECT_FALSE(again.closedByOk());
    EXPECT_EQ(setup.numDataPts(), 2048);
    EXPECT_EQ(resizes, 0);
}

TEST_F(WaveRig, ExpressionDialogAnswersAndKeepsTheBoxOnCancel) {
    ExprInput::setHook([](ExprInput& d) {
        EXPECT_EQ(d.geometry(), QRect(64, 80, 576, 176));
        EXPECT_TRUE(d.editLine()->hasSelectedText());
        d.okButton()->click();
    });
    bool check = true;
    std::optional<std::string> answer =
        ExprInput::ask("Enter an expression", std::string("sin(t)"), check, "Auto Update", app.get());
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, "sin(t)");
    EXPECT_TRUE(check);

    ExprInput::setHook([](ExprInput& d) {
        d.checkBox()->click();
        QTest::keyClicks(d.editLine(), QStringLiteral("x"));
        d.cancelButton()->click();
    });
    answer = ExprInput::ask("Enter an expression", std::nullopt, check, "Auto Update", app.get());
    EXPECT_FALSE(answer);
    EXPECT_TRUE(check);

    ExprInput::setHook([](ExprInput& d) {
        d.checkBox()->click();
        QTest::keyClicks(d.editLine(), QStringLiteral("cos(t)"));
        d.okButton()->click();
    });
    answer = ExprInput::ask("Enter an expression", std::nullopt, check, "Auto Update", app.get());
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, "cos(t)");
    EXPECT_FALSE(check);
}

TEST_F(WaveRig, ProgressWindowCountsAndCancelsOnlyOnItsButton) {
    app->progress(-1);
    AbortBar* bar = app->progressWindow();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->size(), QSize(AbortBar::width, AbortBar::height));
    EXPECT_EQ(bar->text(), "0 %");
    app->progress(100);
    EXPECT_EQ(bar->text(), "100 %");
    int cancels = 0;
    QObject::connect(bar, &AbortBar::cancelled, [&] { ++cancels; });
    for (QPoint p : {QPoint(10, 10), QPoint(175, 20), QPoint(200, 40), QPoint(300, 300)})
        QTest::mousePress(bar, Qt::LeftButton, {}, p);
    EXPECT_EQ(cancels, 0);
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(200, 20));
    EXPECT_EQ(cancels, 1);
    app->progress(-2);
    EXPECT_EQ(app->progressWindow(), nullptr);
}

// The DSP Mode Setup dialog and both transfer set-up dialogs (with a catalogue's own,
// longer labels) show every label whole at the default font.
TEST_F(WaveRig, DialogLabelsShowWhole) {
    bool seen = false;
    dspDriver = [&](DspStartupDialog& d) {
        seen = true;
        expectTextsWhole(&d);
        d.reject();
    };
    trigger("setupWaveformsCommand");
    EXPECT_TRUE(seen);
    // With no catalogue nothing is chosen: the File... button does not lie over the label.
    seen = false;
    setupDriver = [&](TransferSetupDialog& d) {
        seen = true;
        d.show();
        expectTextsWhole(&d);
        d.reject();
    };
    trigger("setupDownloadCommand");
    EXPECT_TRUE(seen);
    writeFile(dir / "waveform.cfg",
              "[DownloadList]\nGeneric, GFCV, Manufacturer of the instrument:, Instrument model:, Channel:\n"
              "\tArb, arb_dl, 0, 2047, 2048\n\t\tCH1, 1\n"
              "[UploadList]\nGeneric, GFCV\n\tScope, scope_ul, 0, 2047, 2048\n\t\tCH1, 1\n");
    app.reset();
    model.reset();
    start();
    // The same driver as above, now over the catalogue's labels.
    for (const auto command : {"setupDownloadCommand", "setupUploadCommand"}) {
        seen = false;
        trigger(command);
        EXPECT_TRUE(seen);
    }
}

// Each readout of the status window is as wide as the longest text it can show: the
// widest numbers do not run into the readout beside them.
TEST_F(WaveRig, StatusReadoutsHoldTheirLongestTexts) {
    StatusView* status = app->statusView();
    for (const int mode : {0, 1}) {
        model->settings()->MentalMode = mode;
        status->applyMode();
        status->setCursorX(-2147483647, -8.88888e-288);
        status->setCursorValue(-2.71781e-111);
        status->setSelection(-2147483647, 1.23457e+100, -8.88888e-288);
        status->setSelectionDifference(-8.88888e+288);
        status->showSelectionReadouts();
        for (ValueDisplay* r : status->findChildren<ValueDisplay*>()) {
            const int needed = r->fontMetrics().horizontalAdvance(r->text());
            EXPECT_GE(r->width(), needed) << mode << " " << r->text().toStdString();
            for (ValueDisplay* other : status->findChildren<ValueDisplay*>())
                if (other != r && r->isVisibleTo(status) && other->isVisibleTo(status)) {
                    EXPECT_FALSE(r->geometry().intersects(other->geometry()))
                        << mode << " " << r->text().toStdString() << " / " << other->text().toStdString();
                }
        }
    }
}

// Esc in the real one-question dialog of every prompt of the editor, the engine's input
// request included: the command ends having done nothing, the input request gets the empty
// reply and its command ends, and Exit afterwards closes the editor.
TEST_F(WaveRig, EscInTheOneQuestionDialogEndsEveryCommandThatAsks) {
    WaveEditView* sig = openWaveform("sig");
    ASSERT_NE(sig, nullptr);
    // Without relations the expression is asked by the one-question dialog.
    sig->setRelationsEnabled(false);
    numora::InputDialog::setHook({});
    const qsizetype windowsBefore = app->mdiArea()->subWindowList().size();
    const struct Asker {
        const char* name;
        const char* command;  // typed into "Enter command" first; nullptr: Esc there
        std::vector<std::string> prompts;
        std::function<void()> ask;
    } askers[] = {
        {"Expression", nullptr, {"Enter an expression"}, [this, sig] { key(sig, Qt::Key_E, Qt::ControlModifier); }},
        {"Command", nullptr, {"Enter command"}, [this] { trigger("scriptCommand"); }},
        {"Create", nullptr, {"Enter a Waveform name:"}, [this] { trigger("createCommand"); }},
        {"Library Add", nullptr, {"Enter a Waveform Name:"}, [this] { trigger("libraryAddCommand"); }},
        {"input", "v = input('value? ');", {"Enter command", "value? "}, [this] { trigger("scriptCommand"); }},
    };
    for (const Asker& a : askers) {
        SCOPED_TRACE(a.name);
        std::vector<std::string> asked;
        bool commandGiven = false;
        // Watches until the row's command has returned.
        auto watching = std::make_shared<bool>(true);
        std::function<void()> answer = [&, watching] {
            if (!*watching) return;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->objectName() != QLatin1String("InputDialog") || !w->isVisible()) continue;
                auto* d = static_cast<numora::InputDialog*>(w);
                const std::string prompt = w->findChild<QLabel*>()->text().toStdString();
                // The command's own dialog, answered, goes once its command runs.
                if (commandGiven && prompt == "Enter command") continue;
                asked.push_back(prompt);
                if (a.command != nullptr && prompt == "Enter command") {
                    QTest::keyClicks(d->editLine(), QString::fromLatin1(a.command));
                    d->okButton()->click();
                    commandGiven = true;
                    break;
                }
                QTest::keyClick(d->editLine(), Qt::Key_Escape);
                return;
            }
            qttest::post(answer);
        };
        qttest::post(answer);
        a.ask();
        *watching = false;
        EXPECT_EQ(asked, a.prompts);
        EXPECT_FALSE(app->engineBusy());
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->objectName() == QLatin1String("InputDialog") && w->isVisible());
    }
    // Nothing was done: no box, no new window, the expression kept, an empty library.
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_EQ(app->mdiArea()->subWindowList().size(), windowsBefore);
    EXPECT_TRUE(sig->waveform()->expression().empty());
    int count = 0;
    model->libraryNames(count);
    EXPECT_EQ(count, 0);
    // The empty reply, as without an input callback: an empty value; the command ended.
    EXPECT_TRUE(engineHas("v"));
    EXPECT_TRUE(engineValues("v").empty());
    EXPECT_TRUE(app->statusText().isEmpty()) << app->statusText().toStdString();
    // Exit closes the editor.
    trigger("exitCommand");
    EXPECT_FALSE(app->isVisible());
}
