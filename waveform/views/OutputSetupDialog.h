#pragma once
// OutputSetupDialog - the "Setup Download" dialog: what Exec Download sends the active
// waveform to. Beside the catalogue selection and the destination (TransferSetupDialog)
// it offers the download mode, the command strings sent before and after the data
// (preamble and postamble, taken from the chosen trace and editable) and the address
// range, which OK checks against the model's capacity before it stores anything.

#include "waveform/views/TransferSetupDialog.h"

class OutputSetupDialog : public TransferSetupDialog {
    Q_OBJECT

public:
    OutputSetupDialog(QWidget* parent, Setup& setup);
    // Builds, fills and runs the dialog (or hands it to the hook).
    static void run(QWidget* parent, Setup& setup);

    void okPressed() override;

    QComboBox* modeBox() const { return mode_; }
    QLineEdit* preambleLine() const { return preamble_; }
    QLineEdit* postambleLine() const { return postamble_; }
    QLineEdit* startLine() const { return start_; }
    QLineEdit* stopLine() const { return stop_; }

protected:
    void modelChanged() override;
    void traceChanged() override;
    std::string savedAddress() const override;
    const char* fileDialogTitle() const override { return "Select Arb File:"; }
    const char* fileDialogFilter() const override { return "*.arb"; }

private:
    void fill();
    // Stop is shown one higher, and read one lower, while the start field is hidden.
    int stopShift() const;
    // The first fault OK finds in an address range (null when it takes it).
    const char* rangeProblem(std::int32_t start, std::int32_t stop) const;

    QComboBox* mode_;
    QLineEdit* preamble_;
    QLineEdit* postamble_;
    QLineEdit* start_;
    QLineEdit* stop_;
};
