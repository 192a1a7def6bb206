#pragma once
// TransferSetupDialog - what the "Setup Download" and "Setup Upload" dialogs share: the
// instrument catalogue's makes, models and traces in three lists whose labels the
// catalogue gives, the destination (or source) list of the buses the selected make or
// model can be reached on, and the device address or file name, with a "File..." button
// in the place of the address label when the destination is a file. The dialogs work on
// the settings and their transfer endpoint directly: the catalogue selection changes as
// the user picks entries, and OK stores the rest. The two dialogs differ in their other
// fields and in what a model, a trace and OK do (OutputSetupDialog, InputSetupDialog).
//
// Dialogs run through one replaceable hook: tests are handed the real dialog to drive.

#include <QDialog>
#include <functional>
#include <string>
#include "waveform/views/DialogUnits.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Setup;
class VDevice;

class TransferSetupDialog : public QDialog {
    Q_OBJECT

public:
    // The destinations, in the order of the list, with their bus kinds.
    struct Destination {
        const char* name;
        int bus;
    };
    static constexpr int destinationCount = 8;
    static const Destination destinations[destinationCount];
    // The bus kinds.
    enum Bus { gpibBus = 0, vxiBus = 2, fileBus = 3, comBus = 4 };
    static constexpr std::size_t userTraceChars = 63;
    using Hook = std::function<void(TransferSetupDialog& dialog)>;

    ~TransferSetupDialog() override;

    // Runs the dialog modally, or hands it to the hook.
    void runDialog();
    static void setHook(Hook hook);

    // Selection handlers, as a choice in the lists runs them.
    void makeSelected(int index);
    void modelSelected(int index);
    void traceSelected(int index);
    void destinationSelected(int index);
    void fileButtonPressed();
    virtual void okPressed() = 0;

    QComboBox* destinationBox() const { return destination_; }
    QComboBox* makeBox() const { return make_; }
    QComboBox* modelBox() const { return model_; }
    QComboBox* traceBox() const { return trace_; }
    QLineEdit* addressLine() const { return address_; }
    QLabel* addressLabel() const { return addressLabel_; }
    QPushButton* fileButton() const { return file_; }
    QLabel* makeLabel() const { return makeLabel_; }
    QLabel* modelLabel() const { return modelLabel_; }
    QLabel* traceLabel() const { return traceLabel_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    // The table index of the chosen destination.
    int destinationIndex() const { return destinationIndex_; }

protected:
    TransferSetupDialog(QWidget* parent, Setup& setup, VDevice& endpoint, const char* title, int width, int height);

    // Places w at (x, y) with size (width, height) in dialog units.
    void at(QWidget* w, int x, int y, int width, int height);
    QLabel* label(const char* text, int x, int y, int width, int height);
    // Fills the make list and selects index: as a choice of make does (relabel), or in the
    // list only.
    void fillMakes(int index, bool relabel);
    // The model and trace lists of the endpoint's selection.
    void fillModels();
    void fillTraces();
    // Empties the destination list and offers the destinations the letters name.
    void fillDestinations(const std::string& letters);
    // Every destination, unfiltered.
    void fillAllDestinations();
    // The bus of the destination list's entry (File when none matches).
    int busOf(int listIndex) const;
    static QString fromText(const std::string& text);
    // Text of a line, at most n characters, as 8-bit codes.
    static std::string textOf(const QLineEdit* line, int n);
    static std::string textOf(const QComboBox* box, int n);

    // What the dialogs do differently.
    virtual void modelChanged() {}
    virtual void traceChanged() = 0;
    virtual std::string savedAddress() const = 0;
    virtual const char* fileDialogTitle() const = 0;
    virtual const char* fileDialogFilter() const = 0;
    // The destination's name and bus, stored on OK.
    void storeDestination(std::string& boardAddress, std::string& deviceAddress, std::int32_t& bus);

    Setup& setup_;
    VDevice& endpoint_;
    QComboBox* destination_;
    QComboBox* make_;
    QComboBox* model_;
    QComboBox* trace_;
    QLineEdit* address_;
    QLabel* addressLabel_;
    QPushButton* file_;
    QLabel* makeLabel_;
    QLabel* modelLabel_;
    QLabel* traceLabel_;
    QPushButton* ok_;
    QPushButton* cancel_;
    int makeIndex_ = -1;
    int modelIndex_ = -1;
    int destinationIndex_ = -1;
    int previousDestination_ = -1;

private:
    DialogUnits units_;
};
