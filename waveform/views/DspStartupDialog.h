#pragma once
// DspStartupDialog - the "DSP Mode Setup" dialog: the block settings of the waveform
// editor (points per waveform, overflow control, X/Y or V/T mode, block amplitude and
// frequency), with the sample frequency and sample time shown and editable as values
// derived from the block frequency. Leaving one of the three frequency and time fields
// recomputes the other two from it. OK hands the values to the settings, which refuse
// what is out of range (the dialog then stays open). It runs through a replaceable hook:
// tests are handed the real dialog to drive.

#include <QDialog>
#include <functional>

class MyEditLine;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class Setup;

class DspStartupDialog : public QDialog {
    Q_OBJECT

public:
    // Called (with 0) after a new amplitude was taken.
    using ChangeNotice = std::function<void(int)>;
    // Asked to fit every waveform to a new size: 1 stretch or shrink, 2 point to point;
    // answers false when it could not.
    using ResizeCallback = std::function<bool(int mode)>;
    using Hook = std::function<void(DspStartupDialog& dialog)>;
    enum Field { noField = 0, blockFrequencyField = 1, sampleFrequencyField = 2, sampleTimeField = 3 };

    DspStartupDialog(QWidget* parent, Setup& setup, ChangeNotice change = {}, ResizeCallback resizeAll = {});
    ~DspStartupDialog() override;

    // Fills, centres and runs the dialog until a successful OK or a close.
    static void run(QWidget* parent, Setup& setup, ChangeNotice change = {}, ResizeCallback resizeAll = {});
    static void setHook(Hook hook);

    void applyField();
    void okPressed();
    int currentField() const { return currentField_; }
    int size() const { return size_; }
    bool closedByOk() const { return closedByOk_; }

    QComboBox* sizeBox() const { return sizeBox_; }
    QRadioButton* overflowButton(int i) const;
    QRadioButton* modeButton(int i) const;
    QGroupBox* xyGroup() const { return xyGroup_; }
    QGroupBox* vtGroup() const { return vtGroup_; }
    QLineEdit* yValues() const { return yValues_; }
    QLineEdit* amplitude() const { return amplitude_; }
    MyEditLine* blockFrequency() const { return blockFrequency_; }
    MyEditLine* sampleFrequency() const { return sampleFrequency_; }
    MyEditLine* sampleTime() const { return sampleTime_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* applyButton() const { return apply_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fill();
    void setMode(int mode);
    void recompute(int field, bool fallback = true);
    void sizeChanged(const QString& text);
    MyEditLine* fieldLine(int field) const;

    Setup& setup_;
    ChangeNotice change_;
    ResizeCallback resize_;
    int size_ = 256;
    int currentField_ = noField;
    bool closedByOk_ = false;
    QComboBox* sizeBox_;
    QButtonGroup* overflow_;
    QButtonGroup* mode_;
    QGroupBox* xyGroup_;
    QGroupBox* vtGroup_;
    QLineEdit* yValues_;
    QLineEdit* amplitude_;
    MyEditLine* blockFrequency_;
    MyEditLine* sampleFrequency_;
    MyEditLine* sampleTime_;
    QPushButton* ok_;
    QPushButton* apply_;
};
