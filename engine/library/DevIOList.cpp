// The device list's table and its plain device operations: open, close, unformatted
// read and write, info, line input and seek.
#include "engine/library/DevIOList.h"

#include <strings.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/core/DoubleArray.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/SymbolEntry.h"
#include "engine/library/SingleDevIO.h"
#include "platform/sound/SoundPlayer.h"
#include "platform/visa/VisaLibrary.h"

namespace {

// toText keeps text while its size plus one is below the limit, so 1024 allows at most 1023
// characters.
constexpr size_t textLimit = 1024;
constexpr int lineBytes = 1024;

// The callback handed to VisaLibrary: its context is the engine, and each message from the library
// is printed through printText.
void printThrough(void* context, const char* text) { static_cast<QalixProgram*>(context)->printText(text, 1); }

// True when word begins with the letters of key, in any case.
bool startsWithWord(const std::string& word, const char* key) {
    // Only a prefix is compared, so "fileIO" matches FILE and "opened" matches open.
    const size_t n = std::strlen(key);
    return word.size() >= n && strncasecmp(word.c_str(), key, n) == 0;
}

// The system's reason for the last failure, or EIO when it gave none (an end of file).
int failureCode() { return errno != 0 ? errno : EIO; }

// A whole number from a double, truncated toward zero: 0 for NaN, saturated outside 64 bits.
int64_t wrapInteger(double x) {
    // As a double, 9223372036854775807.0 is 2^63, so these tests catch every value int64_t cannot
    // hold before the cast.
    if (std::isnan(x)) return 0;
    const double t = std::trunc(x);
    if (t >= 9223372036854775807.0) return INT64_MAX;
    if (t <= -9223372036854775807.0) return INT64_MIN;
    return int64_t(t);
}

// The element type of an unformatted transfer.
struct ElementType {
    // letter picks the decoding and encoding, and bytes is the size of one element in a transfer.
    char letter = 'c';
    bool isUnsigned = false;
    int bytes = 1;
};

// A leading u marks the type unsigned, and the next letter picks it; only that one letter counts.
// "uint16" gives 'i' with 2 bytes, "double" gives 'd' with 8, and an empty or unknown word gives a
// signed 1-byte 'c'.
ElementType parseType(const std::string& word) {
    ElementType t;
    char letter = 'c';
    if (!word.empty() && word[0] == 'u') {
        t.isUnsigned = true;
        letter = word.size() > 1 ? word[1] : 'c';
    } else if (!word.empty()) {
        letter = word[0];
    }
    switch (letter) {
    case 'd':
        t.letter = 'd';
        t.bytes = 8;
        break;
    case 'f':
        t.letter = 'f';
        t.bytes = 4;
        break;
    case 'i':
        t.letter = 'i';
        t.bytes = 2;
        break;
    case 's':
        t.letter = 's';
        t.bytes = 2;
        break;
    case 'l':
        t.letter = 'l';
        t.bytes = 4;
        break;
    default:
        t.letter = 'c';
        t.bytes = 1;
        break;
    }
    return t;
}

// The 16-bit types are built from bytes low first, while 'd', 'f' and 'l' are copied in host
// order. 'i' is read unsigned whatever the prefix, and 's' follows it: the bytes FF FF give -1 as
// 's' and 65535 as 'us'.
double decode(const ElementType& t, const unsigned char* b) {
    switch (t.letter) {
    case 'd': {
        double v;
        std::memcpy(&v, b, 8);
        return v;
    }
    case 'f': {
        float v;
        std::memcpy(&v, b, 4);
        return v;
    }
    case 'i':
        return uint16_t(b[0] | b[1] << 8);
    case 's': {
        const uint16_t u = uint16_t(b[0] | b[1] << 8);
        return t.isUnsigned ? double(u) : double(int16_t(u));
    }
    case 'l': {
        uint32_t u;
        std::memcpy(&u, b, 4);
        return t.isUnsigned ? double(u) : double(int32_t(u));
    }
    default:
        return t.isUnsigned ? double(b[0]) : double(int8_t(b[0]));
    }
}

// Integer types keep the low bits of the truncated value: 300 as 'c' stores 44 (300 - 256), and -1
// as 's' stores FF FF. 'f' rounds to float.
void encode(const ElementType& t, double x, unsigned char* b) {
    switch (t.letter) {
    case 'd':
        std::memcpy(b, &x, 8);
        break;
    case 'f': {
        const float v = float(x);
        std::memcpy(b, &v, 4);
        break;
    }
    case 'i':
    case 's': {
        const uint16_t v = uint16_t(uint64_t(wrapInteger(x)) & 0xFFFFu);
        b[0] = uint8_t(v);
        b[1] = uint8_t(v >> 8);
        break;
    }
    case 'l': {
        const uint32_t v = uint32_t(uint64_t(wrapInteger(x)) & 0xFFFFFFFFu);
        std::memcpy(b, &v, 4);
        break;
    }
    default:
        b[0] = uint8_t(uint64_t(wrapInteger(x)) & 0xFFu);
        break;
    }
}

// The system path of serial port "COM" + c: NUMORA_COM<c> when set, else /dev/ttyS0 for
// COM1 and so on; "" when the port has no path.
std::string serialPortPath(char c) {
    const std::string variable = std::string("NUMORA_COM") + c;
    const char* configured = std::getenv(variable.c_str());
    if (configured != nullptr && configured[0] != 0) return configured;
    // Without the variable, '3' gives /dev/ttyS2; characters outside 1..9 give no path.
    if (c >= '1' && c <= '9') return std::string("/dev/ttyS") + char('0' + (c - '1'));
    return "";
}

}  // namespace

// The table starts with 10 empty slots, and handles 0 to 2 are never handed out. VISA is loaded
// once, and visaAvailable_ records whether load returned 0.
DevIOList::DevIOList(QalixProgram* engine) : engine_(engine), devices_(10) {
    visa_ = std::make_unique<VisaLibrary>(&printThrough, engine);
    visaAvailable_ = visa_->load() == 0;
    player_ = std::make_unique<SoundPlayer>();
}

DevIOList::~DevIOList() {
    player_.reset();
    // Devices first: instrument sessions close while the library is still loaded.
    devices_.clear();
    visa_.reset();
}

// Reads one row, truncating each element to a byte. It stops at a zero byte, at the row's end or
// at limit - 1 characters, and a missing cell or row gives "".
std::string DevIOList::toText(const SymbolEntry* cell, size_t limit, int row) {
    std::string text;
    const NumericArray* a = cell != nullptr ? cell->array() : nullptr;
    if (a == nullptr || a->rows() <= row) return text;
    for (int j = 0; j < a->cols() && text.size() + 1 < limit; ++j) {
        const char c = char(uint64_t(wrapInteger(a->realAt(row, j))) & 0xFFu);
        if (c == 0) break;
        text += c;
    }
    return text;
}

// Collects elements row by row, at most limit of them; a cell with no array gives none.
std::vector<double> DevIOList::toNumbers(const SymbolEntry* cell, size_t limit) {
    std::vector<double> out;
    const NumericArray* a = cell != nullptr ? cell->array() : nullptr;
    if (a == nullptr) return out;
    for (int i = 0; i < a->rows() && out.size() < limit; ++i)
        for (int j = 0; j < a->cols() && out.size() < limit; ++j) out.push_back(a->realAt(i, j));
    return out;
}

// A result index the caller did not ask for is ignored. The old result is freed only after the new
// cell exists, so if the cell cannot be made the old one stays.
void DevIOList::setNumber(Call& c, size_t k, double x) {
    if (k >= c.results.size()) return;
    SymbolEntry* cell = engine_->newScalarCell(SymbolEntry::DARRAY, x, false);
    if (cell == nullptr) return;
    engine_->freeCellValue(c.results[k]);
    c.results[k] = cell;
}

void DevIOList::setText(Call& c, size_t k, const std::string& text) {
    if (k >= c.results.size()) return;
    DoubleArray* a = nullptr;
    if (!text.empty()) {
        a = engine_->newRealMatrixUnfilled(1, int(text.size()));
        if (a == nullptr) return;
        // Each byte is stored as a signed char, so bytes above 127 become negative codes.
        for (size_t j = 0; j < text.size(); ++j) a->data()[j] = static_cast<signed char>(text[j]);
    }
    setArray(c, k, a, true);
}

// Takes ownership of array: it is freed when k is out of range, and an empty or null array is
// freed in favour of an EMPTY cell.
void DevIOList::setArray(Call& c, size_t k, DoubleArray* array, bool string) {
    if (k >= c.results.size()) {
        engine_->freeMatrix(array);
        return;
    }
    SymbolEntry* cell;
    if (array == nullptr || array->rows() == 0 || array->cols() == 0) {
        engine_->freeMatrix(array);
        cell = engine_->newCell();
        if (cell != nullptr) cell->kind = SymbolEntry::EMPTY;
    } else {
        cell = engine_->newValueCell(SymbolEntry::DARRAY, array, false);
    }
    if (cell == nullptr) return;
    if (string) cell->flags |= SymbolEntry::STRING;
    engine_->freeCellValue(c.results[k]);
    c.results[k] = cell;
}

SingleDevIO* DevIOList::device(double handle) const {
    int64_t h;
    // Handles below 3, handles past the table and free slots all give null.
    if (!QalixProgram::checkedCount(handle, int64_t(devices_.size()) - 1, h) || h < 3) return nullptr;
    return devices_[size_t(h)].get();
}

// A kindA of 0 accepts any kind; otherwise the device must be of kindA or kindB. An error is set
// whenever null is returned.
SingleDevIO* DevIOList::argumentDevice(Call& c, int kindA, int kindB) {
    const std::vector<double> h = toNumbers(c.args[0], 1);
    SingleDevIO* dev = h.empty() ? nullptr : device(h[0]);
    if (dev == nullptr || (kindA != 0 && dev->kind != kindA && dev->kind != kindB)) {
        engine_->setErrorCode(errorInvalidOperand);
        return nullptr;
    }
    return dev;
}

// The device of a read or write (its first argument, with at least a second one):
// a file, an instrument or a wave device, its status cleared for the transfer.
SingleDevIO* DevIOList::transferDevice(Call& c) {
    if (c.args.size() < 2) {
        engine_->setErrorCode(errorArgumentCount);
        return nullptr;
    }
    // Any kind passes here; the status is cleared before the kind test below, so even a refused
    // device loses its old status.
    SingleDevIO* dev = argumentDevice(c, 0);
    if (dev == nullptr) return nullptr;
    dev->clearStatus();
    if (dev->kind != SingleDevIO::File && dev->kind != SingleDevIO::Vxi && dev->kind != SingleDevIO::Mmio) {
        engine_->setErrorCode(errorInvalidOperand);
        return nullptr;
    }
    return dev;
}

// Takes the first free slot from 3 up. A full table grows by half, for example from 10 to 15
// slots, and the new handle is the old size.
int DevIOList::addDevice(std::unique_ptr<SingleDevIO> dev) {
    size_t h = 3;
    while (h < devices_.size() && devices_[h] != nullptr) ++h;
    if (h >= devices_.size()) devices_.resize(devices_.size() + devices_.size() / 2);
    devices_[h] = std::move(dev);
    return int(h);
}

std::vector<int> DevIOList::handlesOfKind(int kind) const {
    std::vector<int> out;
    // Handles come out in ascending order.
    for (size_t h = 3; h < devices_.size(); ++h)
        if (devices_[h] != nullptr && devices_[h]->kind == kind) out.push_back(int(h));
    return out;
}

// The arguments are a kind word, a name and a spec; the results are the handle, -1 until success,
// and the status text.
void DevIOList::open(Call& c) {
    c.produced = 2;
    setNumber(c, 0, -1);
    if (c.args.size() < 3) {
        engine_->setErrorCode(errorArgumentCount);
        setText(c, 1, "General Error");
        return;
    }
    const std::string kindWord = toText(c.args[0], textLimit);
    if (kindWord.empty()) {
        engine_->setErrorCode(errorInvalidOperand);
        setText(c, 1, "General Error");
        return;
    }
    auto dev = std::make_unique<SingleDevIO>();
    // A new device carries status 44 until something more specific is set or the open succeeds.
    dev->setStatus(44, "Device not open");
    // Every way out reports the device's status as the second result.
    auto fail = [&](int code) {
        if (code != 0) engine_->setErrorCode(code);
        setText(c, 1, dev->statusText);
    };
    int kind;
    if (startsWithWord(kindWord, "FILE"))
        kind = SingleDevIO::File;
    else if (startsWithWord(kindWord, "COM"))
        kind = SingleDevIO::Com;
    else if (startsWithWord(kindWord, "VXI"))
        kind = SingleDevIO::Vxi;
    else if (startsWithWord(kindWord, "MMIO"))
        kind = SingleDevIO::Mmio;
    else
        return fail(errorInvalidOperand);
    if (kind == SingleDevIO::Vxi) {
        if (!visaAvailable_) {
            dev->setStatus(44, "VISA.DLL not loaded");
            return fail(0);
        }
        dev->visa = visa_.get();
        dev->kind = SingleDevIO::Vxi;
        // The resource manager is opened before the name is checked.
        dev->resourceManager = visa_->openDefaultRM();
    }
    const std::string name = toText(c.args[1], textLimit);
    // The name field has room for nameBytes - 1 characters; a longer name is not cut.
    if (name.empty() || name.size() >= size_t(SingleDevIO::nameBytes)) return fail(errorInvalidOperand);
    std::string path = name;
    const bool serialPort = kind == SingleDevIO::Com;
    // A serial port's name gives only its first character: the device is named "COMn:" and is then
    // opened as a file device through openDevice.
    if (serialPort) {
        dev->name = std::string("COM") + name[0] + ":";
        path = serialPortPath(name[0]);
        kind = SingleDevIO::File;
    } else {
        dev->name = name;
    }
    const std::string spec = toText(c.args[2], textLimit);
    // The spec sets the file mode; for VXI it is the resource passed to open, and for MMIO the
    // wave file's path.
    if (!spec.empty()) dev->file.setMode(spec.c_str());
    dev->kind = kind;
    if (kind == SingleDevIO::Vxi) {
        dev->session = visa_->open(dev->resourceManager, spec.c_str(), 0, 0);
    } else if (kind == SingleDevIO::Mmio) {
        dev->waveFile = std::make_unique<RiffFile>();
        if (!dev->waveFile->open(spec.c_str(), true)) {
            dev->setStatus(44, "Could not open wave file");
            return fail(errorDeviceIo);
        }
    } else {
        dev->file.setName(path.c_str());
        errno = 0;
        // A file device opens regular files only, a serial port its character device only (a
        // missing or regular file there is neither created nor emptied); neither open waits (a
        // FIFO is refused at once).
        if (path.empty() || (serialPort ? dev->file.openDevice() : dev->file.open()) == nullptr) {
            dev->setStatus(path.empty() ? ENOENT : (errno != 0 ? errno : EINVAL), "Could not open file");
            return fail(0);
        }
        dev->clearStatus();
    }
    // The status is copied first, because dev is moved into the table on the next line.
    const std::string status = dev->statusText;
    const int handle = addDevice(std::move(dev));
    setNumber(c, 0, handle);
    setText(c, 1, status);
}

// With no arguments every slot is emptied. Otherwise each listed handle is closed once; repeats,
// non-positive handles and free slots are skipped. The result is the number closed.
void DevIOList::close(Call& c) {
    c.produced = 1;
    int closed = 0;
    if (c.args.empty()) {
        for (auto& d : devices_) {
            if (d != nullptr) ++closed;
            d.reset();
        }
    } else {
        const NumericArray* a = c.args[0]->array();
        const int n = a != nullptr ? a->rows() * a->cols() : 0;
        for (int k = 0; k < n; ++k) {
            int64_t h;
            if (!QalixProgram::checkedCount(a->realAt(-1, k), int64_t(devices_.size()) - 1, h) || h <= 0) continue;
            if (devices_[size_t(h)] == nullptr) continue;
            devices_[size_t(h)].reset();
            ++closed;
        }
    }
    setNumber(c, 0, closed);
}

void DevIOList::read(Call& c) {
    SingleDevIO* dev = transferDevice(c);
    if (dev == nullptr) return;
    if (dev->kind == SingleDevIO::Mmio) return readWave(c);
    const ElementType type = parseType(c.args.size() > 2 ? toText(c.args[2], textLimit) : "");
    const std::vector<double> size = toNumbers(c.args[1], 2);
    if (size.empty()) {
        engine_->setErrorCode(errorInvalidOperand);
        return;
    }
    // For a file, left counts the elements after the position, rounded up: 10 bytes with 'f' give
    // 3. It stays 0 for an instrument.
    int64_t left = 0;
    if (dev->kind == SingleDevIO::File) {
        const int64_t bytes = int64_t(dev->file.size()) - dev->file.tell();
        left = bytes > 0 ? (bytes + type.bytes - 1) / type.bytes : 0;
    }
    const double inf = HUGE_VAL;
    const double rowsIn = size[0];
    const double colsIn = size.size() > 1 ? size[1] : 1.0;
    int64_t rows = 0, cols = 0;
    const bool rowsAll = rowsIn == inf, colsAll = colsIn == inf;
    bool ok = true;
    if (!rowsAll) ok = QalixProgram::checkedCount(rowsIn, NumericArray::kMaxElements, rows) && ok;
    if (!colsAll) ok = QalixProgram::checkedCount(colsIn, NumericArray::kMaxElements, cols) && ok;
    // Counts that pass the check are used by their magnitude.
    rows = std::llabs(rows);
    cols = std::llabs(cols);
    // Inf by Inf reads 1-by-left, and one Inf divides left by the other count: with 10 elements
    // left and 3 columns, 3 rows and 9 elements are read.
    if (rowsAll && colsAll) {
        rows = 1;
        cols = left;
    } else if (rowsAll) {
        rows = cols > 0 ? left / cols : 0;
    } else if (colsAll) {
        cols = rows > 0 ? left / rows : 0;
    }
    // A fixed size may ask for more than is there, within a bound: the zeros it
    // returns are allocated before anything is read.
    const int64_t wanted = ok ? rows * cols : 0;
    // Because left is 0 for an instrument, any instrument read larger than readLimit is refused.
    if (!ok || (rows > 0 && cols > NumericArray::kMaxElements / rows) || (wanted > left && wanted > readLimit)) {
        engine_->setErrorCode(errorInvalidOperand);
        return;
    }
    DoubleArray* data = engine_->newRealMatrix(int(rows), int(cols));
    if (data == nullptr) {
        engine_->setErrorCode(errorOperationFailed);
        return;
    }
    int64_t done = 0;
    unsigned char buffer[8];
    // One transfer per element; a short transfer ends the loop, and done counts the elements
    // filled.
    for (; done < wanted; ++done) {
        errno = 0;
        const int64_t got = dev->kind == SingleDevIO::File
                                ? dev->file.read(reinterpret_cast<char*>(buffer), type.bytes)
                                : dev->visa->read(dev->session, buffer, ViUInt32(type.bytes));
        if (got < type.bytes) {
            dev->setStatus(failureCode(), "Read error (end of file?)");
            break;
        }
        data->data()[done] = decode(type, buffer);
    }
    c.produced = 2;
    // Only the 'c' type marks the result as a string.
    setArray(c, 0, data, type.letter == 'c');
    setNumber(c, 1, double(done));
}

// The arguments are a handle, the data and an optional type. Elements are encoded and written one
// by one, in linear order, and the result is the number written.
void DevIOList::write(Call& c) {
    SingleDevIO* dev = transferDevice(c);
    if (dev == nullptr) return;
    if (dev->kind == SingleDevIO::Mmio) return writeWave(c);
    const ElementType type = parseType(c.args.size() > 2 ? toText(c.args[2], textLimit) : "");
    const NumericArray* a = c.args[1]->array();
    const int n = a != nullptr ? a->rows() * a->cols() : 0;
    int written = 0;
    unsigned char buffer[8];
    for (; written < n; ++written) {
        encode(type, a->realAt(-1, written), buffer);
        errno = 0;
        const int64_t put = dev->kind == SingleDevIO::File
                                ? dev->file.write(reinterpret_cast<const char*>(buffer), type.bytes)
                                : dev->visa->write(dev->session, buffer, type.bytes);
        if (put < type.bytes) {
            dev->setStatus(failureCode(), "Write error - device full?)");
            break;
        }
    }
    // Buffered bytes that cannot be stored show here, not at the write.
    if (dev->kind == SingleDevIO::File && written > 0 && dev->file.flush() != 0 && dev->statusCode == 0) {
        dev->setStatus(failureCode(), "Write error - device full?)");
        written = 0;
    }
    c.produced = 1;
    setNumber(c, 0, written);
}

// The item word picks open, feof, ferror or ftell. open lists handles of one kind, and the others
// map each given handle to a number.
void DevIOList::info(Call& c) {
    if (c.args.empty()) {
        engine_->setErrorCode(errorArgumentCount);
        return;
    }
    const std::string item = toText(c.args[0], textLimit);
    const bool hasArgument = c.args.size() > 1;
    if (startsWithWord(item, "open")) {
        int kind = SingleDevIO::File;
        if (hasArgument) {
            const std::string which = toText(c.args[1], textLimit);
            if (startsWithWord(which, "VXI"))
                kind = SingleDevIO::Vxi;
            else if (startsWithWord(which, "MMIO"))
                kind = SingleDevIO::Mmio;
        }
        // File devices are listed by default; the column is empty when none are open.
        const std::vector<int> handles = handlesOfKind(kind);
        DoubleArray* list = engine_->newRealMatrix(int(handles.size()), 1);
        if (list == nullptr && !handles.empty()) {
            engine_->setErrorCode(errorOperationFailed);
            return;
        }
        // When there are no handles the list may be null, and this loop then does not run.
        for (size_t k = 0; k < handles.size(); ++k) list->data()[k] = handles[k];
        c.produced = 1;
        setArray(c, 0, list, false);
        return;
    }
    const bool feof = startsWithWord(item, "feof");
    const bool ferror = startsWithWord(item, "ferror");
    const bool ftell = startsWithWord(item, "ftell");
    if ((!feof && !ferror && !ftell) || !hasArgument) {
        engine_->setErrorCode(errorInvalidOperand);
        return;
    }
    const NumericArray* a = c.args[1]->array();
    const int rows = a != nullptr ? a->rows() : 0, cols = a != nullptr ? a->cols() : 0;
    // ferror on a single handle gives the status text and code, with code 1 for an invalid handle;
    // the array form gives 0 for one.
    if (ferror && rows == 1 && cols == 1) {
        const SingleDevIO* dev = device(a->realAt(0, 0));
        c.produced = 2;
        setText(c, 0, dev != nullptr ? dev->statusText : "not a valid device");
        setNumber(c, 1, dev != nullptr ? dev->statusCode : 1);
        return;
    }
    DoubleArray* out = engine_->newRealMatrix(rows, cols);
    if (out == nullptr && rows * cols > 0) {
        engine_->setErrorCode(errorOperationFailed);
        return;
    }
    for (int k = 0; k < rows * cols; ++k) {
        const SingleDevIO* dev = device(a->realAt(-1, k));
        double v = 0;
        // feof and ftell give 0 for invalid handles and for devices that are not files.
        if (ferror)
            v = dev != nullptr ? dev->statusCode : 0;
        else if (dev != nullptr && dev->kind == SingleDevIO::File)
            v = feof ? (dev->file.atEnd() ? 1 : 0) : dev->file.tell();
        out->data()[k] = v;
    }
    c.produced = 1;
    setArray(c, 0, out, false);
}

void DevIOList::gets(Call& c) {
    if (c.args.empty()) {
        engine_->setErrorCode(errorArgumentCount);
        return;
    }
    SingleDevIO* dev = argumentDevice(c, SingleDevIO::File);
    if (dev == nullptr) return;
    dev->clearStatus();
    char line[lineBytes];
    // readLine reports the number of characters stored in line, and exactly that many become the
    // result.
    const int n = dev->file.readLine(line, lineBytes);
    c.produced = 1;
    setText(c, 0, std::string(line, size_t(n)));
}

// The result is 1 until the seek is done and then 0.
void DevIOList::seek(Call& c) {
    c.produced = 1;
    setNumber(c, 0, 1);
    if (c.args.size() < 2) {
        engine_->setErrorCode(errorArgumentCount);
        return;
    }
    SingleDevIO* dev = argumentDevice(c, SingleDevIO::File);
    if (dev == nullptr) return;
    const std::vector<double> offset = toNumbers(c.args[1], 1);
    if (offset.empty()) {
        engine_->setErrorCode(errorInvalidOperand);
        return;
    }
    dev->clearStatus();
    // An offset no file position can reach, or a position before the start or past what a
    // file position holds, is refused with the result 1: the program goes on where it was.
    int64_t delta;
    if (!QalixProgram::checkedCount(offset[0], INT32_MAX, delta)) return;
    const std::string origin = c.args.size() > 2 ? toText(c.args[2], textLimit) : "";
    int64_t base = dev->file.tell();
    // An origin word starting with b seeks from the start, with e from the file's size, and
    // otherwise from the current position: size 100 with 'e' and -10 goes to 90.
    if (!origin.empty() && origin[0] == 'b')
        base = 0;
    else if (!origin.empty() && origin[0] == 'e')
        base = dev->file.size();
    const int64_t target = base + delta;
    // A target before the start or past INT32_MAX leaves the position unchanged.
    if (target < 0 || target > INT32_MAX) return;
    dev->file.seek(int(target));
    setNumber(c, 0, 0);
}
