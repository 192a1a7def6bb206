// Value display: Print, disp and format. A queued value goes to the host as a
// value record, or - when the host has set the "EnginePrint" switch - is
// formatted here by the display mode and sent as text. Text is emitted in
// chunks of eight rows with a yield to the host between chunks, and the host
// also runs after every few thousand elements formatted, so a long display -
// a long row too - stays responsive and can be aborted. Such a display works
// on a copy of the value, which the host may change while it runs.
//
// Numbers are written in the C locale; non-finite values are written "Inf",
// "-Inf" and "NaN" in every decimal mode, whatever the C library would say.
#include "engine/library/ValueDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/NumoFile.h"
#include "engine/core/CharacterCodes.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "platform/system/PathText.h"

namespace {
constexpr int rowsPerChunk = 8;
constexpr int maxStringColumns = 512;
constexpr int commandWordLimit = 50;
constexpr int shortPrecision = 6;
constexpr int elementsPerYield = 4096;
// The exact decimal form of any double has at most 767 significant digits, so
// a larger display-digits option changes no text; the C library would only
// build that many digits first (gigabytes for 10^9).
constexpr int maxDisplayDigits = 767;

int precisionOf(int displayDigits) { return displayDigits > maxDisplayDigits ? maxDisplayDigits : displayDigits; }

enum DisplayModes { modeDefault = 0, modeShort, modeShortE, modeLong, modeLongE, modeHex, modeSign, modeBank };
constexpr int resultCompact = 9;
constexpr int resultLoose = 10;

// printf of one double with one conversion, non-finite values as the system writes them.
// The text may be long ("%.15f" of the largest double, or a large display-digits option).
std::string number(const char* format, int precision, double x) {  // precision: for "%.*g" only
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x < 0 ? "-Inf" : "Inf";
    const bool starred = std::strchr(format, '*') != nullptr;
    auto print = [&](char* buf, size_t size) {
        return starred ? std::snprintf(buf, size, format, precision, x) : std::snprintf(buf, size, format, x);
    };
    char small[400];
    int n = print(small, sizeof small);
    if (n < 0) return std::string();
    if (size_t(n) < sizeof small) return std::string(small, size_t(n));
    std::string text(size_t(n) + 1, '\0');
    print(text.data(), text.size());
    text.resize(size_t(n));
    return text;
}

std::string hexBytes(double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(bits));
    return buf;
}

std::string signText(double x) {
    if (x == 0.0) return "0";
    return x < 0.0 ? "-" : "+";  // NaN counts as positive
}

// A character code stored as a double; codes no byte can hold and the zero code
// (which would end the text for the host) are shown as blanks.
char characterOf(double code) {
    const char c = characterOfCode(code);
    return c == 0 ? ' ' : c;
}

int paddingOf(const std::string& text, int width) {
    int heavy = 0;
    for (char c : text)
        if ((c >= '0' && c <= '9') || c == '+' || c == 'e' || c == 'E') ++heavy;
    return 2 * width - int(text.size()) - heavy;
}

// One column's measure: the widest scalar text and whether no text has a ".".
struct ColumnMeasure {
    int width = 0;
    bool integer = true;
    int printed = 0;  // widest "%.0f" text, should the column print whole numbers

    // One element's measuring text. In the modes that print whole-number columns "%.0f", a
    // text without "." may print longer ("1e+06" against "1000000"); only an exponent can.
    void take(int length, const std::string& text, double value, bool printsWhole) {
        width = std::max(width, length);
        if (text.find('.') != std::string::npos) {
            integer = false;
        } else if (integer && printsWhole) {
            const bool exponent = text.find_first_of("eE") != std::string::npos;
            printed = std::max(printed, exponent ? int(number("%.0f", -1, value).size()) : length);
        }
    }
};
}  // namespace

int formatScalar(const QalixProgram& engine, double value, std::string& text) {
    const char* fixed = nullptr;
    switch (engine.displayMode) {
    case modeShort:
        fixed = "%.4f";
        break;
    case modeShortE:
        fixed = "%.4E";
        break;
    case modeLong:
        fixed = "%.15f";
        break;
    case modeLongE:
        fixed = "%.15E";
        break;
    case modeHex:
        text = hexBytes(value);
        return int(text.size());
    case modeSign:
        text = signText(value);
        return int(text.size());
    case modeBank:
        text = number("%.2f", -1, value);
        return int(text.size());
    default:
        text = number("%.*g", precisionOf(engine.displayDigits), value);
        return int(text.size());
    }
    text = number("%.*g", shortPrecision, value);
    if (text.find('.') != std::string::npos) text = number(fixed, -1, value);
    return int(text.size());
}

void formatElement(const QalixProgram& engine, double value, std::string& text, bool integerColumn, int width) {
    switch (engine.displayMode) {
    case modeShort:
        text = number(integerColumn ? "%.0f" : "%.4f", -1, value);
        break;
    case modeShortE:
        text = number(integerColumn ? "%.0f" : "%.4E", -1, value);
        break;
    case modeLong:
        text = number(integerColumn ? "%.0f" : "%.15f", -1, value);
        break;
    case modeLongE:
        text = number(integerColumn ? "%.0f" : "%.15E", -1, value);
        break;
    case modeHex:
    case modeSign:
    case modeBank:
        formatScalar(engine, value, text);
        break;
    default:
        text = number("%.*g", precisionOf(engine.displayDigits), value);
        break;
    }
    int n = paddingOf(text, width);
    if (n > 0) text.insert(0, size_t(n), ' ');
}

void emitDisplayText(QalixProgram& engine, const std::string& text) {
    engine.printText(text.c_str());
    if (engine.diaryOn == 0 || engine.diaryFile == nullptr || !engine.diaryFile->isOpen() || engine.diaryFile->isText())
        return;
    engine.diaryFile->write(text.data(), int(text.size()));
    if (text.empty() || (text.back() != '\n' && text.back() != '\r')) engine.diaryFile->write("\r\n", 2);
    // A seek hands the stream's buffered bytes to the file.
    engine.diaryFile->seek(engine.diaryFile->tell());
}

void displayValue(QalixProgram& engine, const QalixValueRecord* record, const char* header) {
    std::string out;
    if (header != nullptr) {
        std::string h = header;
        if (engine.compactFlag != 0 && h.size() >= 4 && h.compare(h.size() - 4, 4, "\r\n\r\n") == 0)
            h.resize(h.size() - 2);
        out += h;
    }
    if (record->name[0] != 0) {
        out.append(record->name, strnlen(record->name, sizeof record->name));
        out += " =\r\n";
    }
    const int rows = record->rows > 0 ? record->rows : 0;
    const int cols = record->cols > 0 ? record->cols : 0;
    const double* d = record->data;
    // The host runs at the yields below and may replace the variable shown (a control's
    // container between two passes of a run): the value is shown from a copy of its own,
    // which costs little beside formatting it.
    std::vector<double> kept;
    if (d != nullptr) {
        kept.assign(d, d + int64_t(rows) * cols * (record->type == QalixTypeComplex ? 2 : 1));
        d = kept.data();
    }
    // Before every eighth row the host may run; an abort there ends the display
    // with what is already buffered.
    auto chunkBoundary = [&](int row) {
        if (row == 0 || row % rowsPerChunk != 0) return true;
        engine.yieldToHost();
        if (engine.errorCode != 0) {
            emitDisplayText(engine, out);
            return false;
        }
        emitDisplayText(engine, out);
        out.clear();
        return true;
    };
    // Within rows, after every elementsPerYield elements measured or written; on
    // an abort the row being written is dropped and the rows before it emitted.
    int64_t formatted = 0;
    size_t rowStart = out.size();
    auto elementBoundary = [&]() {
        if (++formatted % elementsPerYield != 0) return true;
        engine.yieldToHost();
        if (engine.errorCode == 0) return true;
        out.resize(std::min(out.size(), rowStart));
        emitDisplayText(engine, out);
        return false;
    };

    switch (record->type) {
    case QalixTypeReal:
    case QalixTypeComplex: {
        if (d == nullptr) break;
        const bool complex = record->type == QalixTypeComplex;
        const int step = complex ? 2 : 1;
        const bool printsWhole = engine.displayMode >= modeShort && engine.displayMode <= modeLongE;
        std::vector<ColumnMeasure> re(static_cast<size_t>(cols)), im(static_cast<size_t>(cols));
        std::string text;
        for (int j = 0; j < cols; ++j) {
            for (int i = 0; i < rows; ++i) {
                if (!elementBoundary()) return;
                size_t k = (size_t(j) * size_t(rows) + size_t(i)) * size_t(step);
                re[j].take(formatScalar(engine, d[k], text), text, d[k], printsWhole);
                if (complex) im[j].take(formatScalar(engine, d[k + 1], text), text, d[k + 1], printsWhole);
            }
            // An integer column is printed "%.0f": its measure is what is printed.
            if (printsWhole) {
                if (re[j].integer) re[j].width = std::max(re[j].width, re[j].printed);
                if (complex && im[j].integer) im[j].width = std::max(im[j].width, im[j].printed);
            }
        }
        for (int i = 0; i < rows; ++i) {
            if (!chunkBoundary(i)) return;
            rowStart = out.size();
            out += "  ";
            for (int j = 0; j < cols; ++j) {
                if (!elementBoundary()) return;
                size_t k = (size_t(j) * size_t(rows) + size_t(i)) * size_t(step);
                formatElement(engine, d[k], text, re[j].integer, re[j].width + 2);
                // A text wider than its column's measure would run into its left neighbour.
                if (j > 0 && !text.empty() && text[0] != ' ') out += ' ';
                out += text;
                if (complex) {
                    double y = d[k + 1];
                    out += y < 0.0 ? '-' : '+';
                    // The sign is written apart, so the part itself is shown without one (-0 too).
                    formatElement(engine, std::fabs(y), text, im[j].integer, im[j].width);
                    out += text;
                    out += 'j';
                }
            }
            out += "\r\n";
        }
        break;
    }
    case QalixTypeString:
        for (int i = 0; i < rows && d != nullptr; ++i) {
            if (!chunkBoundary(i)) return;
            out += "  ";
            const int shown = cols < maxStringColumns ? cols : maxStringColumns;
            for (int j = 0; j < shown; ++j) out += characterOf(d[size_t(j) * size_t(rows) + size_t(i)]);
            out += "\r\n";
        }
        break;
    case QalixTypeEmpty:
        out += "[]\r\n";
        break;
    default:
        out += "Result is undefined\r\n";
        break;
    }
    if (engine.compactFlag == 0) out += "\r\n";
    emitDisplayText(engine, out);
}

void opPrint(QalixProgram& engine, int argument) {
    // A name shown alone that meant a call when it ran leaves the call's value, which the
    // print list (owning nothing) lets go of here once shown.
    SymbolEntry* temporary = nullptr;
    if (argument == 5) {
        SymbolEntry* top = engine.currentStack->pop();
        if (top != nullptr && engine.printList != nullptr) engine.printList->push_back(top);
        if (top != nullptr && !top->hasFlag(SymbolEntry::HELD)) temporary = top;
    }
    if (engine.printList == nullptr) return;
    const QalixProgram::CallbackSlot& print = engine.callbacks[QalixPrint];
    auto fn = reinterpret_cast<QalixPrintFn>(print.function);
    const bool inEngine = EngineSwitches::isSet(EngineSwitches::enginePrint);
    for (size_t k = 0; k < engine.printList->size(); ++k) {
        if ((*engine.printList)[k] == nullptr) continue;
        // A relation statement shows its target once its value is final.
        if (engine.relationsLive && engine.holdsRelationDisplay((*engine.printList)[k])) continue;
        std::memset(engine.valueRecord.name, 0, sizeof engine.valueRecord.name);
        // The name is no longer what fillValueRecord last wrote, and the print callback may change it.
        engine.recordNameLength = -1;
        if (engine.fillValueRecord(int(k) + 1) == nullptr) continue;
        engine.recordNameLength = -1;
        // The echo line heads the first value shown; inside a function there is none.
        const char* header =
            engine.traceName[0] == 0 && engine.currentLineText[0] != 0 ? engine.currentLineText : nullptr;
        if (inEngine)
            displayValue(engine, &engine.valueRecord, header);
        else if (fn != nullptr)
            fn(1, &engine.valueRecord, header, print.context);
        engine.currentLineText[0] = 0;
        // An abort during a long display ends the whole display.
        if (engine.errorCode != 0) break;
    }
    engine.printList->clear();
    if (temporary != nullptr) {
        // The record shown from it points at nothing once the value is gone.
        const NumericArray* array = temporary->array();
        if (array != nullptr && engine.valueRecord.data == array->data()) {
            engine.valueRecord.data = nullptr;
            engine.valueRecord.rows = 0;
            engine.valueRecord.cols = 0;
        }
        engine.releaseCell(temporary);
    }
}

void opPrintLocalVar(QalixProgram& engine, int argument) { opPrint(engine, argument); }

void opDisp(QalixProgram& engine, int) {
    int n = engine.checkArgCount(1, 1);
    if (n < 1 || engine.errorCode != 0) return;
    SymbolEntry* cell = engine.currentStack->pop();
    if (cell == nullptr) return;
    // The value is shown through the record as Print shows it, without name or header.
    engine.currentStack->push(cell);
    std::memset(engine.valueRecord.name, 0, sizeof engine.valueRecord.name);
    engine.recordNameLength = -1;
    engine.fillValueRecord(-1);
    std::memset(engine.valueRecord.name, 0, sizeof engine.valueRecord.name);
    engine.recordNameLength = -1;
    if (EngineSwitches::isSet(EngineSwitches::enginePrint)) {
        displayValue(engine, &engine.valueRecord, nullptr);
    } else {
        const QalixProgram::CallbackSlot& print = engine.callbacks[QalixPrint];
        if (print.function != nullptr)
            reinterpret_cast<QalixPrintFn>(print.function)(1, &engine.valueRecord, nullptr, print.context);
    }
    engine.releaseCell(cell);
}

void opFormat(QalixProgram& engine, int) {
    SymbolEntry* cell = engine.currentStack->pop();
    const NumericArray* text = cell != nullptr ? cell->array() : nullptr;
    const int end = text != nullptr ? text->rows() * text->cols() : 0;
    char first[commandWordLimit + 2] = {};
    char second[commandWordLimit + 2] = {};
    int at = 0;
    if (text != nullptr) {
        at = engine.commandWord(text, 0, end, first, commandWordLimit);
        engine.commandWord(text, at, end, second, commandWordLimit);
    }
    int result = -1;
    if (first[0] == 0) {
        result = modeDefault;
    } else {
        static const struct {
            const char* word;
            int result;
        } words[] = {{"short", modeShort},  {"short e", modeShortE},    {"long", modeLong},
                     {"long e", modeLongE}, {"hex", modeHex},           {"+", modeSign},
                     {"bank", modeBank},    {"compact", resultCompact}, {"loose", resultLoose}};
        for (const auto& w : words)
            if (numora::equalsCaseBlind(first, w.word)) result = w.result;
        if ((result == modeShort || result == modeLong) && numora::equalsCaseBlind(second, "e")) ++result;
    }
    if (result < 0) {
        engine.setErrorCode(errorInvalidOperand);
        if (cell != nullptr) engine.releaseCell(cell);
        return;
    }
    if (result == resultCompact || result == resultLoose)
        engine.compactFlag = result == resultCompact ? 1 : 0;
    else
        engine.displayMode = result;
    engine.hostCommand(result);
    if (cell != nullptr) engine.releaseCell(cell);
}
