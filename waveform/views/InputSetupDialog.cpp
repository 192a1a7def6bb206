/*
 * Lays out the upload dialog on the base's widgets and fills it from the upload endpoint and the
 * settings. On OK it writes the setup text and trace name back to the endpoint and the chosen
 * source to the settings' upload fields. run builds it and hands control to the base's runDialog.
 */
#include "waveform/views/InputSetupDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "waveform/Setup.h"
#include "waveform/VDevice.h"

InputSetupDialog::InputSetupDialog(QWidget* parent, Setup& setup)
    : TransferSetupDialog(parent, setup, setup.uploadDevice(), "Setup Upload", 347, 112),
      setupText_(new QLineEdit(QStringLiteral("Setup VString"), this)) {
    setObjectName(QStringLiteral("InputSetupDialog"));
    label("Source:", 10, 12, 50, 10);
    at(destination_, 62, 10, 70, 14);
    at(makeLabel_, 10, 32, 50, 10);
    at(make_, 62, 30, 100, 14);
    at(modelLabel_, 170, 32, 40, 10);
    at(model_, 212, 30, 125, 14);
    at(traceLabel_, 10, 52, 50, 10);
    at(trace_, 62, 50, 100, 14);
    at(addressLabel_, 170, 52, 58, 10);
    at(file_, 170, 50, 40, 14);
    at(address_, 230, 50, 107, 14);
    label("Setup:", 10, 72, 50, 10);
    at(setupText_, 62, 70, 275, 14);
    at(ok_, 100, 90, 60, 16);
    at(cancel_, 190, 90, 60, 16);
    fill();
}

void InputSetupDialog::fill() {
    const int makeIndex = endpoint_.makeIndex;
    // Only the first 128 characters of the stored preamble are shown.
    const std::string preamble = endpoint_.preamble.substr(0, 128);
    fillMakes(makeIndex, false);
    fillModels();
    fillTraces();
    fillAllDestinations();
    // The source the settings name.
    QString source;
    switch (setup_.UploadBus) {
    case gpibBus:
        // Any board address other than "GPIB1" shows GPIB0.
        source = setup_.UploadBoardAddr == "GPIB1" ? QStringLiteral("GPIB1") : QStringLiteral("GPIB0");
        break;
    case vxiBus:
        source = QStringLiteral("VXI");
        break;
    case comBus: {
        // comPort counts from 0, so port 0 shows COM1; a COM entry missing from the list falls
        // back to GPIB0.
        const QString com = QStringLiteral("COM%1").arg(setup_.comPort + 1);
        source = destination_->findText(com, Qt::MatchFixedString) >= 0 ? com : QStringLiteral("GPIB0");
        break;
    }
    default:
        source = QStringLiteral("File");
        break;
    }
    // A source not in the list (-1) selects the first entry; destinationSelected is called
    // directly so the fields that depend on the source match the entry shown.
    const int entry = std::max(destination_->findText(source, Qt::MatchFixedString), 0);
    destination_->setCurrentIndex(entry);
    destinationSelected(entry);
    setupText_->setText(fromText(preamble));
    // A trace name stored earlier replaces whatever edit text the trace list set.
    if (!endpoint_.userTraceName().empty()) trace_->setEditText(fromText(endpoint_.userTraceName()));
}

// A new trace shows the endpoint's full preamble, without fill's 128-character cut.
void InputSetupDialog::traceChanged() { setupText_->setText(fromText(endpoint_.preamble)); }

std::string InputSetupDialog::savedAddress() const { return setup_.UploadDeviceAddr; }

void InputSetupDialog::okPressed() {
    const std::string text = textOf(setupText_, 100);
    // One string becomes both preamble and postamble; UploadDevice is reset to 0 before the source
    // is stored.
    endpoint_.preamble = text;
    endpoint_.postamble = text;
    setup_.UploadDevice = 0;
    endpoint_.setUserTraceName(textOf(trace_, int(userTraceChars)).c_str());
    storeDestination(setup_.UploadBoardAddr, setup_.UploadDeviceAddr, setup_.UploadBus);
    accept();
}

void InputSetupDialog::run(QWidget* parent, Setup& setup) {
    InputSetupDialog d(parent, setup);
    d.runDialog();
}
