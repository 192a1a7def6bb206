/*
 * Builds the download setup dialog on the shared transfer dialog and keeps its extra fields in
 * step with the settings and the download endpoint. fill() replays the saved make, model and trace
 * through the base class handlers. Those handlers call back modelChanged and traceChanged, which
 * reset the range and the command strings. fill then writes the saved values back where they still
 * fit the model. okPressed checks the range with rangeProblem before it stores anything.
 */
#include "waveform/views/OutputSetupDialog.h"

#include <QComboBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "waveform/Setup.h"
#include "waveform/VDevice.h"
#include "waveform/WaveErrors.h"
#include "waveform/WaveUtilities.h"

OutputSetupDialog::OutputSetupDialog(QWidget* parent, Setup& setup)
    : TransferSetupDialog(parent, setup, setup.downloadDevice(), "Setup Download", 333, 174),
      mode_(new QComboBox(this)),
      preamble_(new QLineEdit(this)),
      postamble_(new QLineEdit(this)),
      start_(new QLineEdit(QStringLiteral("0"), this)),
      stop_(new QLineEdit(QStringLiteral("0"), this)) {
    setObjectName(QStringLiteral("OutputSetupDialog"));
    label("Destination:", 10, 12, 50, 10);
    at(destination_, 62, 10, 70, 14);
    label("Mode:", 150, 12, 30, 10);
    at(mode_, 182, 10, 100, 14);
    at(makeLabel_, 10, 32, 50, 10);
    at(make_, 62, 30, 100, 14);
    at(modelLabel_, 170, 32, 40, 10);
    at(model_, 212, 30, 110, 14);
    at(traceLabel_, 10, 52, 50, 10);
    at(trace_, 62, 50, 100, 14);
    // The address label and the File button share one place.
    at(addressLabel_, 170, 52, 58, 10);
    at(file_, 170, 50, 40, 14);
    at(address_, 230, 50, 92, 14);
    label("Preamble:", 10, 72, 50, 10);
    at(preamble_, 62, 70, 260, 14);
    label("Postamble:", 10, 92, 50, 10);
    at(postamble_, 62, 90, 260, 14);
    label("Start Address:", 10, 112, 55, 10);
    at(start_, 67, 110, 60, 14);
    label("Stop Address:", 170, 112, 55, 10);
    at(stop_, 227, 110, 60, 14);
    at(ok_, 90, 145, 60, 20);
    at(cancel_, 180, 145, 60, 20);
    // The start field takes whole numbers only.
    start_->setValidator(new QIntValidator(0, 2147483647, start_));
    // Comes last because the handlers it runs touch every field created above.
    fill();
}

int OutputSetupDialog::stopShift() const { return start_->isHidden() ? 1 : 0; }

void OutputSetupDialog::fill() {
    int count = 0;
    const char* const* modes = Setup::downloadModes(count);
    for (int i = 0; i < count; ++i) mode_->addItem(QString::fromLatin1(modes[i]));
    // A saved mode of 5 with three modes selects index 2.
    mode_->setCurrentIndex(std::clamp(setup_.DownloadMode, 0, count - 1));
    // Copied first because fillMakes can cascade to model 0 and trace 0, and those handlers may
    // change the endpoint and reset the fields.
    const int makeIndex = endpoint_.makeIndex, modelIndex = endpoint_.modelIndex, traceIndex = endpoint_.traceIndex;
    const std::int32_t start = endpoint_.StartAddress, stop = endpoint_.StopAddress;
    const std::string preamble = endpoint_.preamble, postamble = endpoint_.postamble;
    fillMakes(makeIndex, true);
    if (!endpoint_.makes().empty()) {
        modelSelected(modelIndex);
        traceSelected(traceIndex);
    }
    // The destination the settings name, when the instrument offers it.
    const int saved = destination_->findText(fromText(setup_.DownloadBoardAddr));
    // findText gives -1 when the saved destination is not offered, and then the first entry that
    // fillDestinations picked stays.
    if (saved >= 0) {
        destination_->setCurrentIndex(saved);
        destinationSelected(saved);
    }
    if (!endpoint_.userTraceName().empty()) trace_->setEditText(fromText(endpoint_.userTraceName()));
    preamble_->setText(fromText(preamble));
    postamble_->setText(fromText(postamble));
    // Remembered addresses that the chosen model cannot take (a catalogue's or a settings
    // file's) give way to the model's whole range, so that OK accepts what the dialog opens with.
    if (endpoint_.makes().empty() || rangeProblem(start, stop) == nullptr) {
        start_->setText(QString::number(start));
        // While the start field is hidden, a saved stop of 999 shows as 1000.
        stop_->setText(QString::number(stop + stopShift()));
    }
}

// Returns the first fault in check order. With a MaxAddress of 1000, start 0 and stop 999 pass,
// stop 1000 is out of range, and start 10 with stop 5 is an invalid stop.
const char* OutputSetupDialog::rangeProblem(std::int32_t start, std::int32_t stop) const {
    const std::int32_t max = endpoint_.MaxAddress;
    if (start < 0 || (start > 0 && start_->isHidden())) return "Invalid start address!";
    if (start >= max) return "Start address out of range!";
    if (stop < start) return "Invalid stop address!";
    if (stop >= max) return "Stop address out of range!";
    return nullptr;
}

// Resets the range to the whole waveform, capped by the model: 4096 points on a model with a
// MaxAddress of 2048 give 0 to 2047.
void OutputSetupDialog::modelChanged() {
    start_->setText(QStringLiteral("0"));
    stop_->setText(QString::number(std::min(setup_.numDataPts(), endpoint_.MaxAddress) - 1 + stopShift()));
}

void OutputSetupDialog::traceChanged() {
    // Replaces any edited command strings after each trace selection.
    preamble_->setText(fromText(endpoint_.preamble));
    postamble_->setText(fromText(endpoint_.postamble));
}

std::string OutputSetupDialog::savedAddress() const { return setup_.DownloadDeviceAddr; }

void OutputSetupDialog::okPressed() {
    // An empty mode box gives -1, which is stored as mode 0.
    setup_.DownloadMode = std::max(mode_->currentIndex(), 0);
    const std::int32_t start = textToInt32(textOf(start_, 100));
    // Undoes the display shift so the endpoint holds the stop in the form that fill and
    // rangeProblem expect.
    const std::int32_t stop = textToInt32(textOf(stop_, 100)) - stopShift();
    // On a bad range the dialog stays open and the endpoint is left untouched.
    if (const char* problem = rangeProblem(start, stop)) {
        showError(problem);
        return;
    }
    endpoint_.setUserTraceName(textOf(trace_, int(userTraceChars)).c_str());
    endpoint_.StartAddress = start;
    endpoint_.StopAddress = stop;
    endpoint_.preamble = textOf(preamble_, 256);
    endpoint_.postamble = textOf(postamble_, 256);
    setup_.DownloadDevice = 0;
    storeDestination(setup_.DownloadBoardAddr, setup_.DownloadDeviceAddr, setup_.DownloadBus);
    accept();
}

void OutputSetupDialog::run(QWidget* parent, Setup& setup) {
    OutputSetupDialog d(parent, setup);
    d.runDialog();
}
