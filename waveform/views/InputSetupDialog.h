#pragma once
// InputSetupDialog - the "Setup Upload" dialog: what Exec Upload reads the active
// waveform from. Beside the catalogue selection and the source (TransferSetupDialog) it
// offers one command string, "Setup:", taken from the chosen trace and editable, which OK
// stores as the upload's preamble and postamble alike. Every source is offered; the one
// shown first is the one the settings name.

#include "waveform/views/TransferSetupDialog.h"

class InputSetupDialog : public TransferSetupDialog {
    Q_OBJECT

public:
    InputSetupDialog(QWidget* parent, Setup& setup);
    static void run(QWidget* parent, Setup& setup);

    void okPressed() override;

    QLineEdit* setupLine() const { return setupText_; }

protected:
    void traceChanged() override;
    std::string savedAddress() const override;
    const char* fileDialogTitle() const override { return "Select DSO File:"; }
    const char* fileDialogFilter() const override { return "*.dso"; }

private:
    void fill();

    QLineEdit* setupText_;
};
