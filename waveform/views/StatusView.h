#pragma once
// StatusView - the status window: the current mode and, for the active editing window,
// the cursor's position and value and the selection's length, duration, rate and value
// difference. The readouts' prefixes follow the waveform's kind (time or frequency, phase)
// and the block mode (V/T: time and voltage with units; X/Y: plain numbers, and the
// position, duration and rate readouts hidden). Closing the window hides it.

#include <QWidget>
#include <string>

class IndexDisplay;
class QLabel;
class ValueDisplay;
class WaveModel;

class StatusView : public QWidget {
    Q_OBJECT

public:
    explicit StatusView(WaveModel& model, QWidget* parent = nullptr);

    void setKind(int kind);
    void setXUnit(const std::string& unit);
    void setValueUnit(const std::string& unit);
    void setRateUnit(const std::string& unit);
    // "Mode: V/T - " or "Mode: X/Y - " and at most 18 characters of text.
    void setModeCaption(const std::string& text);
    // Follows the block mode after it may have changed.
    void applyMode();

    void showCursorReadouts();
    void hideCursorReadouts();
    void showSelectionReadouts();
    void hideSelectionReadouts();
    void setCursorX(long index, double position);
    void setCursorValue(double value);
    void setSelection(long length, double duration, double rate);
    // A difference of two values far apart may lie beyond the doubles.
    void setSelectionDifference(long double value);

    // The readouts, for the windows' tests and the screenshots.
    IndexDisplay* cursorIndex() const { return cursorIndex_; }
    ValueDisplay* cursorPosition() const { return cursorPosition_; }
    IndexDisplay* selectionLength() const { return selectionLength_; }
    ValueDisplay* selectionDuration() const { return selectionDuration_; }
    ValueDisplay* selectionRate() const { return selectionRate_; }
    ValueDisplay* cursorValue() const { return cursorValue_; }
    ValueDisplay* selectionDifference() const { return selectionDifference_; }
    std::string modeCaption() const;
    bool vtMode() const { return vt_; }

signals:
    // The user closed the window (it is hidden).
    void hidden();
    void rightButtonReleased(QPoint position);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void applyPrefixes();
    void place();
    void showReadout(QWidget* readout, bool on, bool vtOnly);
    void cursorReadouts(bool on);
    void selectionReadouts(bool on);

    WaveModel& model_;
    bool vt_ = true;
    int kind_ = 0;
    IndexDisplay* cursorIndex_;
    ValueDisplay* cursorPosition_;
    IndexDisplay* selectionLength_;
    ValueDisplay* selectionDuration_;
    ValueDisplay* selectionRate_;
    ValueDisplay* cursorValue_;
    ValueDisplay* selectionDifference_;
    QLabel* caption_;
    std::string captionText_;
    // The units last given, shown in V/T mode.
    std::string xUnit_ = "us", valueUnit_ = "V", rateUnit_ = "MHz";
};
