// The device list's formatted output and input: fprintf and sprintf, fscanf and
// sscanf. Formats go through FormatPieces and FormatScanner, never straight to the C
// library.
#include <cerrno>
#include <cmath>
#include <cstring>

#include "engine/core/DoubleArray.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/SymbolEntry.h"
#include "engine/library/DevIOList.h"
#include "engine/library/FormatPieces.h"
#include "engine/library/FormatScanner.h"
#include "engine/library/SingleDevIO.h"
#include "platform/visa/VisaLibrary.h"

namespace {

// The pieces of a format argument: its elements in linear order as characters. A value
// without the string flag has none.
std::vector<FormatPieces::Piece> piecesOf(const SymbolEntry* cell) {
    // Gives no pieces for a missing cell, a cell with no array or a value without the string flag,
    // and every caller treats an empty list as an invalid format.
    const NumericArray* a = cell != nullptr ? cell->array() : nullptr;
    if (a == nullptr || !cell->hasFlag(SymbolEntry::STRING)) return {};
    std::string text;
    const int n = a->rows() * a->cols();
    for (int k = 0; k < n; ++k) {
        // For example, 321.7 truncates to 321, and its low byte keeps 65.
        const double x = a->realAt(-1, k);
        // Character codes wrap to a byte; values no integer holds give a zero byte.
        text += std::fabs(x) < 9.2e18 ? char(int64_t(std::trunc(x)) & 0xFF) : '\0';
    }
    // The text is split once, and every element of every value argument is then formatted against
    // these pieces in turn.
    return FormatPieces::split(text);
}

// Feeds the scanner from a string held by value: peek gives the current byte, or -1 past the end,
// and take stops at the end, so extra takes there change nothing.
class TextSource : public FormatScanner::Source {
public:
    explicit TextSource(std::string text) : text_(std::move(text)) {}
    // The unsigned char cast keeps bytes above 127 in 128..255, so they are never mistaken for the
    // -1 end marker.
    int peek() override { return at_ < text_.size() ? static_cast<unsigned char>(text_[at_]) : -1; }
    void take() override {
        if (at_ < text_.size()) ++at_;
    }

private:
    std::string text_;
    size_t at_ = 0;
};

// Feeds the scanner straight from a file device by reference, so each character the scanner takes
// is consumed from the file itself.
class FileSource : public FormatScanner::Source {
public:
    explicit FileSource(NumoFile& file) : file_(file) {}
    int peek() override { return file_.peekChar(); }
    void take() override { file_.getChar(); }

private:
    NumoFile& file_;
};

}  // namespace

// Writes one piece's text and is true only when every byte went out. An empty text succeeds
// without touching the device. errno is cleared first, so the caller's status can tell a system
// error from a short write (EIO).
bool DevIOList::emit(SingleDevIO* dev, const std::string& text) {
    if (text.empty()) return true;
    errno = 0;
    if (dev->kind == SingleDevIO::Vxi)
        return dev->visa->write(dev->session, reinterpret_cast<const unsigned char*>(text.data()),
                                int64_t(text.size())) == int64_t(text.size());
    // The count is capped at INT32_MAX for the file's int-sized write, and the flush after each
    // piece makes a write error show at that piece.
    const int n = int(text.size() > size_t(INT32_MAX) ? INT32_MAX : text.size());
    return dev->file.write(text.data(), n) == n && dev->file.flush() == 0;
}

// Mode 0 runs fprintf (handle, format, values...) and mode 1 runs sprintf (format, values...). The
// first result is the number of pieces put or the text built.
void DevIOList::printFormatted(Call& c, int mode) {
    const size_t needed = mode == 0 ? 2 : 1;
    if (c.args.size() < needed) {
        engine_->setErrorCode(errorArgumentCount);
        return;
    }
    SingleDevIO* dev = nullptr;
    if (mode == 0) {
        dev = argumentDevice(c, SingleDevIO::File, SingleDevIO::Vxi);
        if (dev == nullptr) return;
        // The status is cleared here, so afterwards it shows only a failure from this call.
        dev->clearStatus();
    }
    const size_t formatAt = mode == 0 ? 1 : 0;
    const std::vector<FormatPieces::Piece> pieces = piecesOf(c.args[formatAt]);
    if (pieces.empty()) {
        engine_->setErrorCode(errorInvalidOperand);
        return;
    }
    std::string result;
    int count = 0;
    bool failed = false;
    // One piece's text: appended in string mode, written at once in device mode.
    auto put = [&](const std::string& text) {
        // The count rises before the write, so a piece that fails to write is counted too.
        ++count;
        if (mode == 1) {
            result += text;
        } else if (!emit(dev, text)) {
            dev->setStatus(errno != 0 ? errno : EIO, "Write error (EOF?)");
            failed = true;
        }
    };
    // With a format and no values, the pieces' texts are joined and put once, so the count is 1.
    if (c.args.size() == formatAt + 1) {
        std::string all;
        for (const FormatPieces::Piece& p : pieces) all += p.text;
        put(all);
    } else {
        // next cycles through the pieces across all value arguments: a two-piece format with the
        // values [1 2 3] uses pieces 0, 1, 0.
        size_t next = 0;
        for (size_t k = formatAt + 1; k < c.args.size() && !failed; ++k) {
            const NumericArray* a = c.args[k]->array();
            // An argument with no array adds no elements and takes no piece.
            const int n = a != nullptr ? a->rows() * a->cols() : 0;
            for (int e = 0; e < n && !failed; ++e) {
                std::string text;
                FormatPieces::format(pieces[next], a->realAt(-1, e), text);
                next = (next + 1) % pieces.size();
                put(text);
            }
        }
    }
    c.produced = 1;
    if (mode == 0)
        setNumber(c, 0, count);
    else
        setText(c, 0, result);
}

// Mode 0 runs fscanf on a file device and mode 1 runs sscanf on a string. Both need a source and a
// format, and take an optional size. The results are the values read and the number of
// conversions.
void DevIOList::scanFormatted(Call& c, int mode) {
    if (c.args.size() < 2) {
        engine_->setErrorCode(errorArgumentCount);
        return;
    }
    SingleDevIO* dev = nullptr;
    std::unique_ptr<FormatScanner::Source> source;
    if (mode == 0) {
        dev = argumentDevice(c, SingleDevIO::File);
        if (dev == nullptr) return;
        dev->clearStatus();
        source = std::make_unique<FileSource>(dev->file);
    } else {
        const SymbolEntry* s = c.args[0];
        if (s == nullptr || !s->hasFlag(SymbolEntry::STRING)) {
            engine_->setErrorCode(errorInvalidOperand);
            return;
        }
        // The text ends at the first zero code, and kMaxElements bounds its length.
        source = std::make_unique<TextSource>(toText(s, size_t(NumericArray::kMaxElements)));
    }
    const std::vector<FormatPieces::Piece> pieces = piecesOf(c.args[1]);
    if (pieces.empty()) {
        engine_->setErrorCode(errorInvalidOperand);
        return;
    }
    // The size: fixed rows x cols, m rows of as many columns as there are, or to the end.
    enum { ToEnd, MRows, Fixed } shape = ToEnd;
    // cols starts at 1, so a one-number size [m] reads an m-by-1 column.
    int64_t rows = 0, cols = 1;
    if (c.args.size() > 2) {
        const std::vector<double> size = toNumbers(c.args[2], 3);
        const double inf = HUGE_VAL;
        bool ok = true;
        // Inf reads to the end, [m] and [m n] are fixed, and [m Inf] gives m rows. [Inf n], an
        // empty size and a third number (toNumbers keeps up to three) are refused.
        if (size.size() == 1 && size[0] == inf) {
            shape = ToEnd;
        } else if (size.size() == 1) {
            shape = Fixed;
            ok = QalixProgram::checkedCount(size[0], NumericArray::kMaxElements, rows);
        } else if (size.size() == 2 && size[0] != inf) {
            ok = QalixProgram::checkedCount(size[0], NumericArray::kMaxElements, rows);
            if (size[1] == inf)
                shape = MRows;
            else {
                shape = Fixed;
                ok = ok && QalixProgram::checkedCount(size[1], NumericArray::kMaxElements, cols);
            }
        } else {
            ok = false;
        }
        // A negative size is refused like a zero row count, however small.
        for (double v : size)
            if (v < 0) ok = false;
        // Dividing readLimit by rows, instead of multiplying rows by cols, bounds a fixed size
        // before anything is allocated, without overflow.
        if (ok && shape == Fixed && rows > 0 && cols > readLimit / rows) ok = false;
        // A zero row count is refused here because the column count below divides by it.
        if (ok && shape == MRows && rows == 0) ok = false;
        if (!ok) {
            engine_->setErrorCode(errorInvalidOperand);
            return;
        }
    }
    FormatScanner scanner(*source);
    int conversions = 0;
    size_t next = 0;
    std::vector<double> values;
    DoubleArray* fixed = nullptr;
    if (shape == Fixed) {
        fixed = engine_->newRealMatrix(int(rows), int(cols));
        // A zero-element fixed size may allocate nothing; that is allowed, and setArray turns the
        // null matrix into an empty result.
        if (fixed == nullptr && rows * cols > 0) {
            engine_->setErrorCode(errorOperationFailed);
            return;
        }
    }
    // The open-ended shapes stop at kMaxElements conversions or at the first failed one.
    const int64_t limit = shape == Fixed ? rows * cols : NumericArray::kMaxElements;
    for (int64_t k = 0; k < limit; ++k) {
        double value = 0;
        const int r = scanner.scan(pieces[next], value);
        next = (next + 1) % pieces.size();
        if (r < 1) {
            // Only a fixed-size file read records a status when it stops short; for the other
            // shapes, running out is the normal way to stop.
            if (mode == 0 && shape == Fixed) dev->setStatus(EIO, "Read error (bad format or end of file?)");
            break;
        }
        ++conversions;
        // Fixed results are stored in the order read; elements past the last conversion keep what
        // newRealMatrix gave.
        if (shape == Fixed)
            fixed->data()[k] = value;
        else
            values.push_back(value);
    }
    c.produced = 2;
    if (shape == Fixed) {
        setArray(c, 0, fixed, false);
    } else {
        const int64_t m = shape == MRows ? rows : 1;
        // Integer division drops a partial last column: 7 values with m = 3 give a 3-by-2 matrix,
        // and the seventh value is lost.
        const int64_t n = int64_t(values.size()) / m;
        // When no whole column was read, nothing is stored as the first result.
        if (n > 0) {
            DoubleArray* a =
                shape == MRows ? engine_->newRealMatrix(int(m), int(n)) : engine_->newRealMatrix(int(n), 1);
            if (a == nullptr) {
                engine_->setErrorCode(errorOperationFailed);
                return;
            }
            std::memcpy(a->data(), values.data(), size_t(m * n) * sizeof(double));
            setArray(c, 0, a, false);
        }
    }
    // conversions counts every successful scan, whatever the shape.
    setNumber(c, 1, conversions);
}
