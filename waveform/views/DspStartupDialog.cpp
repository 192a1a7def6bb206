/*
 * Edits the DSP mode settings held in a Setup: data size, overflow control, X/Y or V/T mode and,
 * for V/T, the amplitude and three linked timing fields. Leaving a timing field recomputes the
 * other two from it and the size. Return applies the field being edited, or else acts as OK.
 * okPressed writes the values back in order and returns early, leaving the dialog open, on an
 * amplitude or frequency error, a Cancel or a refused resize. run centres the dialog and either
 * execs it or hands it to a hook.
 */
#include "waveform/views/DspStartupDialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <algorithm>

#include "platform/views/VMessageBox.h"
#include "waveform/BusyScope.h"
#include "waveform/NumberFormats.h"
#include "waveform/Setup.h"
#include "waveform/WaveErrors.h"
#include "waveform/WaveUtilities.h"
#include "waveform/views/DialogUnits.h"
#include "waveform/views/MyEditLine.h"

namespace {

// A function-local static, so the hook is built on first use; it is empty by default, which makes
// run fall back to exec.
DspStartupDialog::Hook& dspHook() {
    static DspStartupDialog::Hook h;
    return h;
}

std::string textOf(const QLineEdit* line, int maxChars) { return line->text().left(maxChars).toLatin1().toStdString(); }

// At most 64 characters are read and the result is clamped to 8..2048, so "5000" gives 2048 and
// "3" gives 8.
int sizeOf(const QString& text) { return std::clamp(textToInt32(text.left(64).toLatin1().toStdString()), 8, 2048); }

}  // namespace

DspStartupDialog::DspStartupDialog(QWidget* parent, Setup& setup, ChangeNotice change, ResizeCallback resizeAll)
    : QDialog(parent),
      setup_(setup),
      change_(std::move(change)),
      resize_(std::move(resizeAll)),
      sizeBox_(new QComboBox(this)),
      overflow_(new QButtonGroup(this)),
      mode_(new QButtonGroup(this)),
      xyGroup_(new QGroupBox(QStringLiteral("X / Y Mode"), this)),
      vtGroup_(new QGroupBox(QStringLiteral("V / T Mode"), this)),
      yValues_(new QLineEdit(this)),
      amplitude_(new QLineEdit(this)),
      blockFrequency_(new MyEditLine(this)),
      sampleFrequency_(new MyEditLine(this)),
      sampleTime_(new MyEditLine(this)),
      ok_(new QPushButton(QStringLiteral("OK"), this)),
      apply_(new QPushButton(QStringLiteral("Apply"), this)) {
    setObjectName(QStringLiteral("DspStartupDialog"));
    setWindowTitle(QStringLiteral("DSP Mode Setup"));
    // The layout is given in dialog units of the dialog's font.
    DialogUnits units(this);
    auto at = [&](QWidget* w, int x, int y, int width, int height) { units.place(w, x, y, width, height); };
    auto label = [&](const char* text, int x, int y, int width, int height) {
        at(new QLabel(QString::fromLatin1(text), this), x, y, width, height);
    };
    // Sizes and places are in dialog units. units.fit runs only once every control exists, so the
    // widened unit applies to all of them.
    units.setSize(301, 210);
    at(ok_, 10, 174, 69, 20);
    label("Size:", 10, 17, 18, 8);
    sizeBox_->setEditable(true);
    sizeBox_->addItems({QStringLiteral("16"), QStringLiteral("64"), QStringLiteral("256"), QStringLiteral("2048")});
    at(sizeBox_, 36, 15, 60, 14);
    at(new QGroupBox(QStringLiteral("Overflow Control"), this), 10, 37, 87, 69);
    const char* overflowTexts[] = {"Leave Alone", "Auto Normalize", "Clip"};
    const int overflowY[] = {56, 70, 86};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(QString::fromLatin1(overflowTexts[i]), this);
        at(b, 17, overflowY[i], 75, 12);
        overflow_->addButton(b, i);
    }
    at(new QGroupBox(QStringLiteral("Mode"), this), 10, 116, 63, 49);
    auto* xy = new QRadioButton(QStringLiteral("X / Y"), this);
    auto* vt = new QRadioButton(QStringLiteral("V / T"), this);
    at(xy, 15, 131, 50, 12);
    at(vt, 15, 148, 50, 12);
    mode_->addButton(xy, 0);
    mode_->addButton(vt, 1);
    at(xyGroup_, 108, 15, 182, 40);
    label("Y Values:", 114, 30, 44, 10);
    at(yValues_, 159, 28, 125, 15);
    at(vtGroup_, 108, 62, 182, 136);
    const struct {
        const char* text;
        QLineEdit* field;
        const char* unit;
        int y;
    } vtFields[] = {{"Block Amplitude:", amplitude_, "V", 84},
                    {"Block Frequency:", blockFrequency_, "Hz", 102},
                    {"Sample Frequency:", sampleFrequency_, "Hz", 121},
                    {"Sample Time:", sampleTime_, "Sec", 139}};
    for (const auto& f : vtFields) {
        label(f.text, 114, f.y + 2, 66, 10);
        at(f.field, 182, f.y, 81, 13);
        label(f.unit, 266, f.y + 2, 16, 10);
    }
    at(apply_, 213, 164, 51, 20);
    units.fit();
    // The group boxes were made after the controls they frame: they go behind them.
    for (QGroupBox* g : findChildren<QGroupBox*>()) g->lower();
    // Without auto-default, no button becomes the default when focused, so Return reaches
    // keyPressEvent and is decided there.
    ok_->setAutoDefault(false);
    apply_->setAutoDefault(false);

    const struct {
        MyEditLine* line;
        int field;
    } fields[] = {{blockFrequency_, blockFrequencyField},
                  {sampleFrequency_, sampleFrequencyField},
                  {sampleTime_, sampleTimeField}};
    for (const auto& f : fields) {
        const int field = f.field;
        // Focusing a timing field marks it current for Apply and Return; leaving it recomputes the
        // other two fields from it.
        connect(f.line, &MyEditLine::focusGained, this, [this, field] { currentField_ = field; });
        connect(f.line, &MyEditLine::focusLost, this, [this, field] { recompute(field); });
    }
    connect(ok_, &QPushButton::clicked, this, &DspStartupDialog::okPressed);
    connect(apply_, &QPushButton::clicked, this, &DspStartupDialog::applyField);
    // fill runs before the mode and size signals are connected, so setting the size box's text
    // while filling calls neither sizeChanged nor setMode.
    fill();
    connect(mode_, &QButtonGroup::idClicked, this, &DspStartupDialog::setMode);
    connect(sizeBox_, &QComboBox::currentTextChanged, this, &DspStartupDialog::sizeChanged);
}

DspStartupDialog::~DspStartupDialog() = default;

QRadioButton* DspStartupDialog::overflowButton(int i) const {
    return qobject_cast<QRadioButton*>(overflow_->button(i));
}

QRadioButton* DspStartupDialog::modeButton(int i) const { return qobject_cast<QRadioButton*>(mode_->button(i)); }

// Any other id, noField included, gives null, which recompute ignores.
MyEditLine* DspStartupDialog::fieldLine(int field) const {
    switch (field) {
    case blockFrequencyField:
        return blockFrequency_;
    case sampleFrequencyField:
        return sampleFrequency_;
    case sampleTimeField:
        return sampleTime_;
    default:
        return nullptr;
    }
}

void DspStartupDialog::fill() {
    const int points = setup_.numDataPts();
    // A stored size of 0 shows the third preset, 256.
    if (points == 0) {
        sizeBox_->setCurrentIndex(2);
        size_ = 256;
    } else {
        sizeBox_->setEditText(QString::fromLatin1(NumberFormats::integerText(points).c_str()));
        size_ = points;
    }
    if (QAbstractButton* b = overflow_->button(setup_.OverflowControl)) b->setChecked(true);
    amplitude_->setText(QString::fromLatin1(NumberFormats::fieldText(setup_.amplitude(), 5).c_str()));
    blockFrequency_->setText(QString::fromLatin1(NumberFormats::fieldText(setup_.frequency(), 5).c_str()));
    // The sample frequency and sample time are derived from the block frequency just shown.
    recompute(blockFrequencyField);
    yValues_->setText(QString::fromLatin1(NumberFormats::fieldText(setup_.amplitude(), 10).c_str()));
    setMode(setup_.MentalMode == 1 ? 1 : 0);
    currentField_ = noField;
}

void DspStartupDialog::setMode(int mode) {
    const bool vt = mode == 1;
    xyGroup_->setEnabled(!vt);
    yValues_->setEnabled(!vt);
    vtGroup_->setEnabled(vt);
    for (QLineEdit* e : {amplitude_, static_cast<QLineEdit*>(blockFrequency_),
                         static_cast<QLineEdit*>(sampleFrequency_), static_cast<QLineEdit*>(sampleTime_)})
        e->setEnabled(vt);
    if (vt) recompute(blockFrequencyField);
    // Checking the button here keeps the radio buttons in step when setMode is called from fill
    // rather than by a click.
    if (QAbstractButton* b = mode_->button(vt ? 1 : 0)) b->setChecked(true);
}

void DspStartupDialog::recompute(int field, bool fallback) {
    MyEditLine* line = fieldLine(field);
    if (line == nullptr) return;
    const double n = size_;
    const double v = textToDouble(textOf(line, 100));
    auto put = [](MyEditLine* e, double value) {
        e->setText(QString::fromLatin1(NumberFormats::fieldText(value, 5).c_str()));
    };
    // !(v > 0) also holds for NaN. The retry passes fallback as false, so a second bad field stops
    // there instead of bouncing between the two.
    if (!(v > 0)) {
        // Not used: the other fields come back from the block frequency (or from the
        // sample frequency when the block frequency itself was given).
        if (fallback) recompute(field == blockFrequencyField ? sampleFrequencyField : blockFrequencyField, false);
        currentField_ = noField;
        return;
    }
    // With a size of 256 and a block frequency of 100 Hz, the sample frequency becomes 25600 Hz
    // and the sample time 1 / 25600, about 3.906e-5 s. A sample frequency of 1000 Hz gives a
    // sample time of 0.001 s and a block frequency of 1000 / 256 = 3.90625 Hz.
    switch (field) {
    case blockFrequencyField:
        put(sampleFrequency_, n * v);
        put(sampleTime_, 1 / (n * v));
        break;
    case sampleFrequencyField:
        put(sampleTime_, 1 / v);
        put(blockFrequency_, v / n);
        break;
    case sampleTimeField:
        put(sampleFrequency_, 1 / v);
        put(blockFrequency_, 1 / (n * v));
        break;
    }
    currentField_ = noField;
}

void DspStartupDialog::sizeChanged(const QString& text) {
    size_ = sizeOf(text);
    // Only in V/T mode, and always from the block frequency, so that value stays and the sample
    // frequency and time follow the new size.
    if (mode_->checkedId() == 1) recompute(blockFrequencyField);
}

void DspStartupDialog::applyField() {
    if (currentField_ != noField) recompute(currentField_);
    currentField_ = noField;
    // Focus moves to the dialog itself, off the field just applied.
    setFocus();
}

void DspStartupDialog::keyPressEvent(QKeyEvent* event) {
    // The default action: Apply while a field is current, else OK.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (currentField_ != noField)
            applyField();
        else
            okPressed();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DspStartupDialog::okPressed() {
    BusyScope busy;
    // Mode and overflow are written before any check. checkedId is -1 when no overflow button is
    // checked, and that is stored as 0.
    setup_.MentalMode = mode_->checkedId() == 1 ? 1 : 0;
    setup_.OverflowControl = std::max(overflow_->checkedId(), 0);
    if (setup_.MentalMode == 1) {
        // Each failing setter shows its code and returns, leaving the dialog open with the values
        // already set kept in the Setup.
        if (const std::int32_t code = setup_.setAmplitude(textToDouble(textOf(amplitude_, 100)))) {
            showErrorCode(code);
            return;
        }
        // The change notice comes after the amplitude is accepted and before the frequency is
        // tried.
        if (change_) change_(0);
        if (const std::int32_t code = setup_.setFrequency(textToDouble(textOf(blockFrequency_, 100)))) {
            showErrorCode(code);
            return;
        }
    } else {
        if (const std::int32_t code = setup_.setAmplitude(textToDouble(textOf(yValues_, 100)))) {
            showErrorCode(code);
            return;
        }
        if (change_) change_(0);
    }
    const int newSize = sizeOf(sizeBox_->currentText());
    if (newSize != setup_.numDataPts()) {
        // 2 is the answer used when there is no resize callback. With one, Yes gives 1, No gives
        // 2, and Cancel leaves the dialog open with the size unchanged.
        int answer = 2;
        if (resize_) {
            const numora::VMessageBox::Answer c = numora::VMessageBox::askYesNoCancel(
                this, "Resizing !", "Do you want to stretch / shrink ALL waveforms to fit new size ?");
            if (c == numora::VMessageBox::Answer::Cancel) return;
            answer = c == numora::VMessageBox::Answer::Yes ? 1 : 2;
        }
        const std::int32_t old = setup_.numDataPts();
        // A refused size only shows its code, and the dialog still closes below. A resize callback
        // answering false puts the old size back and keeps the dialog open.
        if (const std::int32_t code = setup_.setNumPoints(newSize, true)) {
            showErrorCode(code);
        } else if (resize_ && !resize_(answer)) {
            setup_.setNumPoints(old, true);
            return;
        }
    }
    // The derived values follow: the sample time, the engine's time vector, the grid.
    setup_.setTiming(setup_.startTime(), setup_.frequency());
    setup_.updateGrid();
    // Only this path sets closedByOk_ before accepting.
    closedByOk_ = true;
    accept();
}

void DspStartupDialog::run(QWidget* parent, Setup& setup, ChangeNotice change, ResizeCallback resizeAll) {
    DspStartupDialog d(parent, setup, std::move(change), std::move(resizeAll));
    if (const QScreen* screen = d.screen()) {
        const QSize s = screen->size();
        // Centred on the whole screen's size, not on the parent.
        d.move(s.width() / 2 - d.width() / 2, s.height() / 2 - d.height() / 2);
    }
    // A hook receives the built dialog instead of exec; whatever the hook does, the dialog is
    // destroyed when run returns.
    if (dspHook())
        dspHook()(d);
    else
        d.exec();
}

void DspStartupDialog::setHook(Hook hook) { dspHook() = std::move(hook); }
