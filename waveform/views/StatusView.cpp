/*
 * Lays out cursor and selection readouts in four rows with a mode caption beneath, sized from the
 * font height. The mode flag vt_ is read from the model's settings at construction and in
 * applyMode. It picks the prefixes, whether units show, and whether the position, duration and
 * rate readouts may appear. Each change of prefix or unit runs place() again, so the columns
 * follow the longest readout texts. Readouts start hidden and appear through the show and set
 * calls, and closing the window only hides its frame.
 */
#include "waveform/views/StatusView.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <algorithm>

#include "waveform/NumberFormats.h"
#include "waveform/Setup.h"
#include "waveform/WaveModel.h"
#include "waveform/views/IndexDisplay.h"
#include "waveform/views/ValueDisplay.h"

StatusView::StatusView(WaveModel& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      cursorIndex_(new IndexDisplay(this)),
      cursorPosition_(new ValueDisplay(this)),
      selectionLength_(new IndexDisplay(this)),
      selectionDuration_(new ValueDisplay(this)),
      selectionRate_(new ValueDisplay(this)),
      cursorValue_(new ValueDisplay(this)),
      selectionDifference_(new ValueDisplay(this)),
      caption_(new QLabel(this)) {
    setObjectName(QStringLiteral("StatusView"));
    setFont(QFont(QStringLiteral("Helvetica"), 8));
    setAutoFillBackground(true);
    caption_->setTextFormat(Qt::PlainText);
    // Every readout stays hidden until a cursor or selection is reported.
    for (QWidget* r : {static_cast<QWidget*>(cursorIndex_), static_cast<QWidget*>(cursorPosition_),
                       static_cast<QWidget*>(selectionLength_), static_cast<QWidget*>(selectionDuration_),
                       static_cast<QWidget*>(selectionRate_), static_cast<QWidget*>(cursorValue_),
                       static_cast<QWidget*>(selectionDifference_)})
        r->hide();
    const Setup* setup = model_.settings();
    // With no settings the view starts in V/T mode.
    vt_ = setup == nullptr || setup->MentalMode == 1;
    applyPrefixes();
    setXUnit("us");
    setValueUnit("V");
    setRateUnit("MHz");
    place();
    setModeCaption("");
}

void StatusView::place() {
    const int fh = QFontMetrics(font()).height();
    // With a font height of 12 the rows start at 1, 14, 27 and 40, and the caption at 53, just
    // under the last row.
    auto row = [fh](int r) { return r * (fh + 1) + 1; };
    // The columns are 79 and 240 pixels wide, or as wide as the longest text of a readout
    // in them, so no readout runs into its neighbour.
    int left = 79, right = 240;
    for (const ValueDisplay* r :
         {static_cast<ValueDisplay*>(cursorIndex_), static_cast<ValueDisplay*>(selectionLength_), cursorValue_})
        left = std::max(left, r->longestWidth());
    for (const ValueDisplay* r : {cursorPosition_, selectionDuration_, selectionDifference_})
        right = std::max(right, r->longestWidth());
    // The rate row and the caption span both columns: at the minimum widths they are 79 + 2 + 240
    // = 321 pixels wide.
    const int full = std::max({320, left + 2 + right, selectionRate_->longestWidth()});
    cursorIndex_->setGeometry(1, row(0), left, fh);
    cursorPosition_->setGeometry(left + 2, row(0), right, fh);
    selectionLength_->setGeometry(1, row(1), left, fh);
    selectionDuration_->setGeometry(left + 2, row(1), right, fh);
    selectionRate_->setGeometry(1, row(2), full, fh);
    cursorValue_->setGeometry(1, row(3), left, fh);
    selectionDifference_->setGeometry(left + 2, row(3), right, fh);
    caption_->setGeometry(1, 4 * fh + 5, full, fh);
}

void StatusView::applyPrefixes() {
    // In V/T mode kind 0 is labelled as time and every other kind as frequency; in both modes only
    // kind 4 turns the difference into degrees.
    const bool time = kind_ == 0, phase = kind_ == 4;
    if (vt_) {
        cursorIndex_->setPrefix(time ? "t(" : "f(");
        cursorIndex_->setSuffix(") = ");
        selectionLength_->setPrefix(time ? "dt(" : "df(");
        selectionLength_->setSuffix(") = ");
        // For time the selection's third readout is a frequency, and for frequency it is a time.
        selectionRate_->setPrefix(time ? "F = " : "t = ");
        cursorValue_->setPrefix("");
        selectionDifference_->setPrefix(phase ? "dDeg = " : "dV = ");
    } else {
        cursorIndex_->setPrefix("x = ");
        cursorIndex_->setSuffix("");
        selectionLength_->setPrefix("dx = ");
        selectionLength_->setSuffix("");
        selectionRate_->setPrefix("");
        cursorValue_->setPrefix("y = ");
        selectionDifference_->setPrefix(phase ? "dDeg = " : "dy = ");
    }
    cursorPosition_->setPrefix("");
    selectionDuration_->setPrefix("");
    // Prefixes change the readouts' longest texts, so the columns are recomputed.
    place();
}

void StatusView::setKind(int kind) {
    kind_ = kind;
    applyPrefixes();
}

// Units show in V/T mode only.
void StatusView::setXUnit(const std::string& unit) {
    // The unit is kept in X/Y mode too, so applyMode can show it again after a switch to V/T.
    xUnit_ = unit;
    cursorPosition_->setUnit(vt_ ? unit : "");
    selectionDuration_->setUnit(vt_ ? unit : "");
    place();
}

void StatusView::setValueUnit(const std::string& unit) {
    valueUnit_ = unit;
    cursorValue_->setUnit(vt_ ? unit : "");
    selectionDifference_->setUnit(vt_ ? unit : "");
    place();
}

void StatusView::setRateUnit(const std::string& unit) {
    rateUnit_ = unit;
    selectionRate_->setUnit(vt_ ? unit : "");
    place();
}

void StatusView::setModeCaption(const std::string& text) {
    // The raw text is kept so applyMode can rebuild the caption for a new mode.
    captionText_ = text;
    caption_->setText(QString::fromLatin1(NumberFormats::modeCaption(vt_, text).c_str()));
    caption_->show();
}

// Returns the composed caption with its mode prefix, not the raw text.
std::string StatusView::modeCaption() const { return caption_->text().toLatin1().toStdString(); }

void StatusView::applyMode() {
    const Setup* setup = model_.settings();
    vt_ = setup == nullptr || setup->MentalMode == 1;
    applyPrefixes();
    // This only hides: after a switch back to V/T, these readouts stay hidden until the next show
    // or set call.
    for (QWidget* r : {static_cast<QWidget*>(cursorPosition_), static_cast<QWidget*>(selectionDuration_),
                       static_cast<QWidget*>(selectionRate_)})
        if (!vt_) r->hide();
    // The units stay those of the active window's kind (a transform window's frequency).
    setXUnit(std::string(xUnit_));
    setValueUnit(std::string(valueUnit_));
    setRateUnit(std::string(rateUnit_));
    setModeCaption(captionText_);
}

// In X/Y mode a V/T-only readout stays hidden even when on is true.
void StatusView::showReadout(QWidget* readout, bool on, bool vtOnly) { readout->setVisible(on && (!vtOnly || vt_)); }

void StatusView::showCursorReadouts() { cursorReadouts(true); }

void StatusView::hideCursorReadouts() { cursorReadouts(false); }

void StatusView::cursorReadouts(bool on) {
    showReadout(cursorValue_, on, false);
    showReadout(cursorIndex_, on, false);
    showReadout(cursorPosition_, on, true);
}

void StatusView::showSelectionReadouts() { selectionReadouts(true); }

void StatusView::hideSelectionReadouts() { selectionReadouts(false); }

void StatusView::selectionReadouts(bool on) {
    showReadout(selectionLength_, on, false);
    showReadout(selectionDuration_, on, true);
    showReadout(selectionRate_, on, true);
    showReadout(selectionDifference_, on, false);
}

void StatusView::setCursorX(long index, double position) {
    cursorIndex_->showIndex(index);
    cursorPosition_->showValue(position);
    showReadout(cursorIndex_, true, false);
    showReadout(cursorPosition_, true, true);
}

void StatusView::setCursorValue(double value) {
    cursorValue_->showValue(value);
    showReadout(cursorValue_, true, false);
}

// Updates text only; visibility comes from showSelectionReadouts.
void StatusView::setSelection(long length, double duration, double rate) {
    selectionLength_->showIndex(length);
    selectionDuration_->showValue(duration);
    selectionRate_->showValue(rate);
}

void StatusView::setSelectionDifference(long double value) { selectionDifference_->showValue(value); }

void StatusView::mouseReleaseEvent(QMouseEvent* event) {
    // A right click is only reported, with the point in this widget's coordinates; it neither
    // activates the window nor takes focus.
    if (event->button() == Qt::RightButton) {
        emit rightButtonReleased(event->position().toPoint());
        return;
    }
    // Other buttons bring the enclosing subwindow to the front and make it the area's active one.
    if (auto* f = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        f->raise();
        if (QMdiArea* area = f->mdiArea()) area->setActiveSubWindow(f);
    }
    setFocus(Qt::MouseFocusReason);
}

void StatusView::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the widget from closing; its frame is hidden instead, so the window
    // can be shown again.
    event->ignore();
    if (QWidget* f = parentWidget()) f->hide();
    emit hidden();
}
