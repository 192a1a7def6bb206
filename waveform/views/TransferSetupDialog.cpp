/*
 * Implements what the download and upload dialogs share: the common widgets and their wiring, the
 * catalogue lists filled from the VDevice endpoint, and the destination and address handling.
 * Selections cascade. A make relabels the lists, refills destinations and models, and selects
 * model 0. A model relabels, refills destinations, calls modelChanged, refills traces and selects
 * trace 0. A trace calls traceChanged. makeIndex_ and modelIndex_ mirror the lists so a re-picked
 * entry does nothing, and previousDestination_ decides whether the address is reloaded. runDialog
 * runs modally unless a process-wide hook is set.
 */
#include "waveform/views/TransferSetupDialog.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "platform/system/PathText.h"
#include "platform/views/VFileDialog.h"
#include "waveform/Setup.h"
#include "waveform/VDevice.h"

namespace {

TransferSetupDialog::Hook& setupDialogHook() {
    // Created on first use and empty until setHook, so runDialog falls back to exec.
    static TransferSetupDialog::Hook h;
    return h;
}

}  // namespace

// File at index 2 is storeDestination's fallback, and COM1 to COM4 at indices 3 to 6 become COM
// ports 0 to 3.
const TransferSetupDialog::Destination TransferSetupDialog::destinations[destinationCount] = {
    {"GPIB0", gpibBus}, {"GPIB1", gpibBus}, {"File", fileBus}, {"COM1", comBus},
    {"COM2", comBus},   {"COM3", comBus},   {"COM4", comBus},  {"VXI", vxiBus},
};

TransferSetupDialog::TransferSetupDialog(QWidget* parent, Setup& setup, VDevice& endpoint, const char* title, int width,
                                         int height)
    : QDialog(parent),
      setup_(setup),
      endpoint_(endpoint),
      destination_(new QComboBox(this)),
      make_(new QComboBox(this)),
      model_(new QComboBox(this)),
      trace_(new QComboBox(this)),
      address_(new QLineEdit(QStringLiteral("DEV1"), this)),
      addressLabel_(new QLabel(QStringLiteral("Device Address:"), this)),
      file_(new QPushButton(QStringLiteral("File..."), this)),
      makeLabel_(new QLabel(QStringLiteral("Make:"), this)),
      modelLabel_(new QLabel(QStringLiteral("Model:"), this)),
      traceLabel_(new QLabel(QStringLiteral("Trace:"), this)),
      ok_(new QPushButton(QStringLiteral("OK"), this)),
      cancel_(new QPushButton(QStringLiteral("Cancel"), this)),
      units_(this) {
    setWindowTitle(QString::fromLatin1(title));
    // The layout is given in dialog units of the dialog's font.
    units_.setSize(width, height);
    // The File... button takes the address label's place only for the File destination;
    // with no destination chosen the two would lie over each other.
    file_->hide();
    trace_->setEditable(true);
    // Matches the 63 characters of the trace name that OK keeps.
    trace_->lineEdit()->setMaxLength(int(userTraceChars));
    ok_->setDefault(true);
    // activated fires only on a user's choice, not on setCurrentIndex, so the fills below do not
    // run the handlers again.
    connect(destination_, qOverload<int>(&QComboBox::activated), this, &TransferSetupDialog::destinationSelected);
    connect(make_, qOverload<int>(&QComboBox::activated), this, &TransferSetupDialog::makeSelected);
    connect(model_, qOverload<int>(&QComboBox::activated), this, &TransferSetupDialog::modelSelected);
    connect(trace_, qOverload<int>(&QComboBox::activated), this, &TransferSetupDialog::traceSelected);
    connect(file_, &QPushButton::clicked, this, &TransferSetupDialog::fileButtonPressed);
    connect(ok_, &QPushButton::clicked, this, [this] { okPressed(); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

TransferSetupDialog::~TransferSetupDialog() = default;

QString TransferSetupDialog::fromText(const std::string& text) {
    // The length is passed so each byte becomes one character, embedded zero bytes included.
    return QString::fromLatin1(text.c_str(), int(text.size()));
}

void TransferSetupDialog::at(QWidget* w, int x, int y, int width, int height) { units_.place(w, x, y, width, height); }

QLabel* TransferSetupDialog::label(const char* text, int x, int y, int width, int height) {
    auto* l = new QLabel(QString::fromLatin1(text), this);
    at(l, x, y, width, height);
    return l;
}

std::string TransferSetupDialog::textOf(const QLineEdit* line, int n) {
    // Truncates before converting; characters outside Latin-1 become question marks.
    return line->text().left(n).toLatin1().toStdString();
}

std::string TransferSetupDialog::textOf(const QComboBox* box, int n) {
    return box->currentText().left(n).toLatin1().toStdString();
}

void TransferSetupDialog::runDialog() {
    // Sizes the dialog before centring so its width and height are final.
    units_.fit();
    if (const QScreen* screen = this->screen()) {
        const QSize s = screen->size();
        move(s.width() / 2 - width() / 2, s.height() / 2 - height() / 2);
    }
    // A hook gets the fitted, centred dialog in place of exec.
    if (setupDialogHook())
        setupDialogHook()(*this);
    else
        exec();
}

void TransferSetupDialog::setHook(Hook hook) { setupDialogHook() = std::move(hook); }

// ---- Lists ---------------------------------------------------------------------------

void TransferSetupDialog::fillMakes(int index, bool relabel) {
    make_->clear();
    for (const auto& mk : endpoint_.makes()) make_->addItem(fromText(mk->name));
    if (endpoint_.makes().empty()) {
        // Nothing to choose: nothing incomplete may be stored.
        ok_->setEnabled(false);
        return;
    }
    // relabel hands the whole selection to makeSelected, which ignores an index outside the list
    // or equal to makeIndex_.
    if (relabel) {
        makeSelected(index);
        return;
    }
    // Only the list shows it: the endpoint keeps its model and trace.
    makeIndex_ = index >= 0 && index < make_->count() ? index : 0;
    make_->setCurrentIndex(makeIndex_);
}

void TransferSetupDialog::fillModels() {
    model_->clear();
    if (const VDevice::Make* mk = endpoint_.currentMake())
        for (const auto& md : mk->models) model_->addItem(fromText(md->name));
    // -1 leaves the model box blank when the endpoint has no model.
    modelIndex_ = endpoint_.currentModel() != nullptr ? endpoint_.modelIndex : -1;
    model_->setCurrentIndex(modelIndex_);
}

void TransferSetupDialog::fillTraces() {
    trace_->clear();
    const VDevice::Model* md = endpoint_.currentModel();
    if (md != nullptr)
        for (const auto& tr : md->traces) trace_->addItem(fromText(tr->name));
    // A model without traces cannot be transferred to.
    ok_->setEnabled(md != nullptr && !md->traces.empty());
    if (endpoint_.currentTrace() != nullptr) trace_->setCurrentIndex(endpoint_.traceIndex);
}

void TransferSetupDialog::fillDestinations(const std::string& letters) {
    destination_->clear();
    for (const Destination& d : destinations)
        if (letters.find(d.name[0]) != std::string::npos) destination_->addItem(QString::fromLatin1(d.name));
    // Runs the handler so the address widgets follow the first entry; an empty list leaves them as
    // they were.
    if (destination_->count() > 0) {
        destination_->setCurrentIndex(0);
        destinationSelected(0);
    }
}

void TransferSetupDialog::fillAllDestinations() {
    destination_->clear();
    for (const Destination& d : destinations) destination_->addItem(QString::fromLatin1(d.name));
}

int TransferSetupDialog::busOf(int listIndex) const {
    const QString name = destination_->itemText(listIndex);
    for (const Destination& d : destinations)
        if (name == QLatin1String(d.name)) return d.bus;
    return fileBus;
}

// ---- Handlers ------------------------------------------------------------------------

void TransferSetupDialog::makeSelected(int index) {
    // A re-pick of the current make, or an index outside the catalogue, does nothing.
    if (index == makeIndex_ || index < 0 || index >= int(endpoint_.makes().size())) return;
    endpoint_.selectMake(index);
    // Reads back the endpoint's index instead of trusting the argument.
    makeIndex_ = endpoint_.makeIndex;
    make_->setCurrentIndex(makeIndex_);
    std::string makeText, modelText, traceText, letters;
    endpoint_.makeLabels(makeText, modelText, traceText, letters);
    makeLabel_->setText(fromText(makeText));
    modelLabel_->setText(fromText(modelText));
    traceLabel_->setText(fromText(traceText));
    units_.fit();
    fillDestinations(letters);
    fillModels();
    // Reset so that modelSelected(0) gets past its equal-index guard even when model 0 was already
    // selected.
    modelIndex_ = -1;
    modelSelected(0);
}

void TransferSetupDialog::modelSelected(int index) {
    if (index == modelIndex_) return;
    // An out-of-range index falls back to model 0.
    if (index < 0 || index >= model_->count()) index = 0;
    endpoint_.selectModel(index);
    // When the fallback lands on the current model, relabelling is skipped, but modelChanged and
    // the trace refill still run.
    if (index != modelIndex_ && endpoint_.currentModel() != nullptr) {
        modelIndex_ = endpoint_.modelIndex;
        model_->setCurrentIndex(modelIndex_);
        std::string modelText, traceText, letters;
        endpoint_.modelLabels(modelText, traceText, letters);
        modelLabel_->setText(fromText(modelText));
        traceLabel_->setText(fromText(traceText));
        units_.fit();
        fillDestinations(letters);
    }
    modelChanged();
    fillTraces();
    traceSelected(0);
}

void TransferSetupDialog::traceSelected(int index) {
    if (index < 0 || index >= trace_->count()) index = 0;
    endpoint_.selectTrace(index);
    if (endpoint_.currentTrace() != nullptr) trace_->setCurrentIndex(endpoint_.traceIndex);
    // Runs even when the endpoint has no trace.
    traceChanged();
}

void TransferSetupDialog::destinationSelected(int index) {
    if (index < 0 || index >= destination_->count()) index = 0;
    const int bus = busOf(index);
    const QString name = destination_->itemText(index);
    int table = -1;
    // table stays -1 for a name missing from the table.
    for (int k = 0; k < destinationCount; ++k)
        if (name == QLatin1String(destinations[k].name)) table = k;
    switch (bus) {
    case gpibBus:
    case vxiBus:
        file_->hide();
        addressLabel_->setText(QStringLiteral("Device Address:"));
        addressLabel_->show();
        address_->show();
        // An edited address survives re-picking the same destination; going from GPIB0 to GPIB1,
        // or from File to GPIB0, reloads the saved one.
        if (table != previousDestination_) address_->setText(fromText(savedAddress()));
        break;
    case fileBus:
        file_->show();
        addressLabel_->hide();
        address_->show();
        address_->setText(fromText(setup_.DownloadFileName));
        break;
    // The default case, which covers COM, hides the address field and its label.
    default:
        file_->hide();
        addressLabel_->hide();
        address_->hide();
        break;
    }
    destinationIndex_ = table;
    previousDestination_ = table;
}

void TransferSetupDialog::fileButtonPressed() {
    // The filter names one extension ("*.arb"): a name typed without one gets it.
    const std::string filter = fileDialogFilter();
    // "*.arb" gives ".arb", and a filter that does not start with "*." gives no extension.
    const std::string extension = filter.rfind("*.", 0) == 0 ? filter.substr(1) : "";
    // Without a returned name, the address stays as it is.
    if (const std::optional<std::string> chosen =
            numora::VFileDialog::openFile(this, fileDialogTitle(), filter, "", extension))
        address_->setText(fromText(*chosen));
}

void TransferSetupDialog::storeDestination(std::string& boardAddress, std::string& deviceAddress, std::int32_t& bus) {
    // With no table entry chosen (-1), the File entry is stored.
    const int table = destinationIndex_ >= 0 && destinationIndex_ < destinationCount ? destinationIndex_ : 2;
    const Destination& d = destinations[table];
    boardAddress = d.name;
    deviceAddress = address_->text().toLatin1().toStdString();
    bus = d.bus;
    if (d.bus == fileBus) setup_.DownloadFileName = deviceAddress;
    // COM1 at table index 3 stores port 0, and COM4 stores port 3.
    if (d.bus == comBus) setup_.comPort = table - 3;
}
