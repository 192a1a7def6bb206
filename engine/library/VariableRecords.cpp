/*
 * Reads and writes variables as files in two forms. The binary form is a run of records. Each
 * record starts with five little-endian 32-bit words: type, rows, columns, imaginary flag and name
 * length. Then come the zero-ended name and the elements column by column, with all real parts
 * before any imaginary parts. The type word's tens digit picks the element width and its units
 * digit 1 marks text. The text form is one line of blank-separated numbers per row; loading it
 * names the variable after the file. Loaded values reach the table through variableEntry and
 * enterValue, which also tell the engine of the store.
 */
#include "engine/library/VariableRecords.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "common/NumoFile.h"
#include "engine/core/ComplexArray.h"
#include "engine/core/DoubleArray.h"
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/RunLoopInline.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"

namespace {

// Bytes staged per write or read; a whole number of elements of every width in precisionBytes, so
// a block never splits an element.
constexpr int copyBlock = 4096;

// Stores v as four bytes, lowest first, whatever the host's byte order; getWord reverses it, so
// 0x01020304 is written 04 03 02 01.
void putWord(unsigned char* at, int32_t v) {
    const uint32_t u = uint32_t(v);
    for (int k = 0; k < 4; ++k) at[k] = (unsigned char)(u >> (8 * k));
}

int32_t getWord(const unsigned char* at) {
    uint32_t u = 0;
    for (int k = 0; k < 4; ++k) u |= uint32_t(at[k]) << (8 * k);
    return int32_t(u);
}

// Answers true on a failed or short write and false on success; nothing to write counts as
// success, which lets callers chain calls with ||.
bool writeAll(std::FILE* file, const void* data, size_t n) { return n > 0 && std::fwrite(data, 1, n, file) != n; }

// Doubles as little-endian bytes, every stride-th value from first.
bool writeDoubles(std::FILE* file, const double* data, int64_t count, int stride) {
    // Each double's bit pattern goes out as eight bytes lowest first, 512 doubles per full block;
    // like writeAll it answers true on failure, and the last partial block is written after the
    // loop.
    unsigned char buf[copyBlock];
    int used = 0;
    for (int64_t k = 0; k < count; ++k) {
        uint64_t bits;
        std::memcpy(&bits, data + k * stride, sizeof bits);
        for (int b = 0; b < 8; ++b) buf[used++] = (unsigned char)(bits >> (8 * b));
        if (used == copyBlock) {
            if (writeAll(file, buf, size_t(used))) return true;
            used = 0;
        }
    }
    return used > 0 && writeAll(file, buf, size_t(used));
}

// Element widths of the precision digit of a type word: double, single, int32, int16,
// uint16, uint8.
int precisionBytes(int precision) {
    // Any digit outside 0..5 answers 0, which readMatValue treats as a bad header.
    static const int widths[] = {8, 4, 4, 2, 2, 1};
    return precision >= 0 && precision < 6 ? widths[precision] : 0;
}

// Decodes one little-endian element into a double: precision 0 rebuilds a double's bits, 1 a
// float's, 2 and 3 read signed integers, 4 unsigned 16-bit, and any other value reads one unsigned
// byte.
double elementOf(const unsigned char* p, int precision) {
    switch (precision) {
    case 0: {
        uint64_t bits = 0;
        for (int b = 0; b < 8; ++b) bits |= uint64_t(p[b]) << (8 * b);
        double x;
        std::memcpy(&x, &bits, sizeof x);
        return x;
    }
    case 1: {
        const uint32_t bits = uint32_t(getWord(p));
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    case 2:
        return getWord(p);
    case 3:
        // Bytes ff ff read here give -1, while precision 4 reads the same bytes as 65535.
        return int16_t(uint16_t(p[0] | (p[1] << 8)));
    case 4:
        return uint16_t(p[0] | (p[1] << 8));
    default:
        return p[0];
    }
}

// Reads count elements of the given precision into out[k * stride].
bool readElements(NumoFile& file, int precision, double* out, int64_t count, int stride) {
    // The width must be non-zero, as readMatValue checks before calling, since the block size is
    // divided by it.
    const int width = precisionBytes(precision);
    unsigned char buf[copyBlock];
    // Elements per block, e.g. 1024 for single precision; a short read of any block fails the
    // whole read and leaves out partly filled.
    const int64_t perBlock = copyBlock / width;
    int64_t done = 0;
    while (done < count) {
        const int64_t n = count - done < perBlock ? count - done : perBlock;
        const int bytes = int(n * width);
        if (file.read(reinterpret_cast<char*>(buf), bytes) != bytes) return false;
        for (int64_t k = 0; k < n; ++k) out[(done + k) * stride] = elementOf(buf + k * width, precision);
        done += n;
    }
    return true;
}

// One element of the text form; non-finite values as the engine writes them everywhere.
void formatNumber(char* buf, size_t size, double x, bool wide) {
    // Finite values are written in e-notation with 7 or 15 fraction digits, each right-aligned in
    // a field of 15 or 23 after three blanks; non-finite words fill the same field, and numberWord
    // recognises them on load.
    if (std::isfinite(x)) {
        std::snprintf(buf, size, wide ? "   %23.15e" : "   %15.7e", x);
    } else {
        const char* word = std::isnan(x) ? "NaN" : (x < 0 ? "-Inf" : "Inf");
        std::snprintf(buf, size, wide ? "   %23s" : "   %15s", word);
    }
}

bool isLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool isDigit(int c) { return c >= '0' && c <= '9'; }

// A negative code (end of file) counts as a separator, so a word at the very end of the file still
// ends properly.
bool isSeparator(int c) { return c < 0 || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char lowerCase(int c) { return char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); }

// The words the text form writes for non-finite elements (any case); 0 for any other text.
int numberWord(const char* text) {
    // Only a text of exactly three characters qualifies: "Inf" and "nan" match, while "Infinity"
    // and "na" do not.
    if (text[0] == 0 || text[1] == 0 || text[2] == 0 || text[3] != 0) return 0;
    const char word[3] = {lowerCase(text[0]), lowerCase(text[1]), lowerCase(text[2])};
    if (std::memcmp(word, "nan", 3) == 0) return 'n';
    if (std::memcmp(word, "inf", 3) == 0) return 'i';
    return 0;
}

// Whether c, just read after a separator or sign, begins a whole number word; the file is
// left where it was.
bool numberWordAhead(NumoFile& file, int c, int before) {
    // A word is accepted only as a whole token; in "xinf" the i follows x, so the letters are
    // skipped one by one.
    if (!isSeparator(before) && before != '+' && before != '-') return false;
    if (lowerCase(c) != 'n' && lowerCase(c) != 'i') return false;
    // After peeking at two more characters and the one after them, the position is restored; the
    // token must end at a separator or end of file, so "info" is no number.
    const int at = file.tell();
    char text[4] = {char(c), 0, 0, 0};
    int next = 0;
    for (int k = 1; k < 3 && next >= 0; ++k) {
        next = file.getChar();
        text[k] = next > 0 ? char(next) : 0;
    }
    if (next >= 0) next = file.getChar();
    file.seek(at);
    return isSeparator(next) && numberWord(text) != 0;
}

// The entry a loaded value goes to: an existing variable of that name (a removed one
// taken again), or a new one. Null when the name belongs to anything but a variable.
SymbolEntry* variableEntry(SymbolTable& table, const std::string& name) {
    // A name that is not a letter followed by letters, digits and underscores takes no variable.
    if (!VariableRecords::isVariableName(name)) return nullptr;
    SymbolEntry* entry = table.find(name.c_str(), 1);
    auto isVariable = [](const SymbolEntry* e) {
        return (e->kind == SymbolEntry::UNDEF || e->kind == SymbolEntry::DARRAY || e->kind == SymbolEntry::EMPTY) &&
               !e->hasFlag(SymbolEntry::SYSTEM_VARIABLE | SymbolEntry::RESCANS_PATH | SymbolEntry::MODULE_FUNCTION) &&
               e->source == nullptr;
    };
    if (entry != nullptr && isVariable(entry)) return entry;
    // A variable named like a function or built-in is made beside it, and the name means the
    // variable from then on; commands and keywords keep their names.
    if (entry != nullptr && !entry->hasFlag(SymbolEntry::REMOVED) && !SymbolEntry::isNameOfValueKind(entry->kind))
        return nullptr;
    // In a running call's table, a variable of the call's own (a name the function declared
    // global is one already, tied to the global).
    QalixProgram* engine = table.engine();
    return engine != nullptr ? engine->enterVariable(&table, name.c_str())
                             : table.install(name.c_str(), SymbolEntry::UNDEF, 0);
}

void enterValue(QalixProgram& engine, SymbolEntry* entry, SymbolEntry* value) {
    // The string flag is read before moveOrShare hands value's contents over. Afterwards it
    // replaces the entry's own flag, and the removal and unassigned marks are cleared.
    const uint32_t stringFlag = value->flags & SymbolEntry::STRING;
    engine.keepReadValues(entry);
    entry->moveOrShare(value, false);
    if (entry->hasFlag(SymbolEntry::REMOVED)) engine.revealVariable(entry);
    entry->flags =
        (entry->flags & ~uint32_t(SymbolEntry::REMOVED | SymbolEntry::UNASSIGNED | SymbolEntry::STRING)) | stringFlag;
    // The value cell is released only once its contents are in the entry.
    engine.releaseCell(value);
    engine.variableStored(entry);
}

// E.g. "dir/data.v1.txt" gives "data": everything from the first dot goes, not only the last
// extension.
std::string baseName(const char* path) {
    std::string p = path != nullptr ? path : "";
    const size_t slash = p.find_last_of("/\\");
    if (slash != std::string::npos) p = p.substr(slash + 1);
    const size_t dot = p.find('.');
    if (dot != std::string::npos) p.resize(dot);
    return p;
}

}  // namespace

bool VariableRecords::isVariableName(const std::string& name) {
    if (name.empty() || !isLetter((unsigned char)name[0])) return false;
    for (char c : name)
        if (!isLetter((unsigned char)c) && !isDigit((unsigned char)c) && c != '_') return false;
    return true;
}

bool VariableRecords::writeRecord(std::FILE* file, const SymbolEntry* entry, const char* name, bool text, bool wide) {
    // A null entry, or one without an array, writes a 0 by 0 record; in the text form it writes
    // nothing.
    const NumericArray* array = entry != nullptr ? entry->array() : nullptr;
    const int rows = array != nullptr ? array->rows() : 0;
    const int cols = array != nullptr ? array->cols() : 0;
    const bool complex = array != nullptr && array->isComplex();
    const double* data = array != nullptr ? array->data() : nullptr;
    const int stride = complex ? 2 : 1;
    // The text form writes one CR LF line per row, taking the elements from column-major storage
    // and only their real parts. No name or size is written, so loading takes them from the file
    // name and the line layout.
    if (text) {
        std::string line;
        char number[64];
        for (int r = 0; r < rows; ++r) {
            line.clear();
            for (int c = 0; c < cols; ++c) {
                formatNumber(number, sizeof number, data[(int64_t(c) * rows + r) * stride], wide);
                line += number;
            }
            line += "\r\n";
            if (writeAll(file, line.data(), line.size())) return true;
        }
        return false;
    }
    // Longer names are cut so that, with the zero written after them, the length word never
    // exceeds maxNameBytes, the limit loadFile checks.
    std::string key = name != nullptr ? name : "";
    if (key.size() > size_t(maxNameBytes - 1)) key.resize(size_t(maxNameBytes - 1));
    unsigned char header[headerBytes];
    // Type word 0 means double elements; 1 adds the text mark that readMatValue turns back into
    // the string flag.
    putWord(header, entry != nullptr && entry->hasFlag(SymbolEntry::STRING) && array != nullptr ? 1 : 0);
    putWord(header + 4, rows);
    putWord(header + 8, cols);
    putWord(header + 12, complex ? 1 : 0);
    putWord(header + 16, int32_t(key.size() + 1));
    if (writeAll(file, header, sizeof header) || writeAll(file, key.c_str(), key.size() + 1)) return true;
    // All real parts go first, then all imaginary parts with stride 2 from data + 1: a 2 by 1
    // array stored 1,2,3,4 (1+2j; 3+4j) writes 1,3 then 2,4.
    const int64_t n = int64_t(rows) * cols;
    if (n == 0) return false;
    if (writeDoubles(file, data, n, stride)) return true;
    return complex && writeDoubles(file, data + 1, n, stride);
}

const SymbolEntry* VariableRecords::savedEntry(SymbolTable& table, const char* name) {
    const SymbolEntry* entry = table.find(name, 0);
    if (entry == nullptr) return nullptr;
    // Constants count here for a single named variable, while saveVariables writes only arrays and
    // empties.
    const bool value =
        entry->kind == SymbolEntry::DARRAY || entry->kind == SymbolEntry::CONSTANT || entry->kind == SymbolEntry::EMPTY;
    return value ? entry : nullptr;
}

int VariableRecords::saveVariable(SymbolTable& table, std::FILE* file, const char* name, bool text, bool wide) {
    const SymbolEntry* entry = savedEntry(table, name);
    if (entry == nullptr) return 1;
    return writeRecord(file, entry, name, text, wide) ? 1 : 0;
}

int VariableRecords::saveVariables(SymbolTable& table, std::FILE* file) {
    // Walks every table position and writes binary records only. It skips removed entries, other
    // kinds and names not starting with a letter. The first failed write answers 1 and leaves the
    // earlier records in the file.
    for (int p = 0; p < table.count(); ++p) {
        const SymbolEntry* entry = table.entryAt(p);
        const std::string* key = table.keyAt(p);
        if (entry == nullptr || key == nullptr || key->empty() || entry->hasFlag(SymbolEntry::REMOVED)) continue;
        if (entry->kind != SymbolEntry::DARRAY && entry->kind != SymbolEntry::EMPTY) continue;
        if (!isLetter((unsigned char)(*key)[0])) continue;
        if (writeRecord(file, entry, key->c_str(), false, false)) return 1;
    }
    return 0;
}

int VariableRecords::readMatValue(QalixProgram& engine, NumoFile& file, const Header& header, SymbolEntry** out) {
    *out = nullptr;
    // Type 10 gives precision 1 (4-byte single) with units digit 0; type 1 is double elements
    // marked as text.
    const int precision = (header.type / 10) % 10;
    if (header.rows < 0 || header.cols < 0 || precisionBytes(precision) == 0) return 1;
    const int64_t n = int64_t(header.rows) * header.cols;
    // A 0 by n or n by 0 header reads no element bytes and yields an empty cell.
    if (n == 0) {
        SymbolEntry* cell = engine.newCell();
        if (cell == nullptr) return 1;
        cell->kind = SymbolEntry::EMPTY;
        *out = cell;
        return 0;
    }
    const bool complex = header.imaginary != 0;
    if (!NumericArray::sizeAllowed(header.rows, header.cols)) return 1;
    const int64_t bytes = n * precisionBytes(precision) * (complex ? 2 : 1);
    // The element bytes must fit in what remains of the file before anything is allocated. A 3 by
    // 2 complex single record needs 6 * 4 * 2 = 48 bytes, so a damaged header fails here instead
    // of reserving memory.
    if (bytes > int64_t(file.size()) - file.tell()) return 1;
    NumericArray* array = complex ? static_cast<NumericArray*>(engine.newComplexMatrix(header.rows, header.cols))
                                  : static_cast<NumericArray*>(engine.newRealMatrix(header.rows, header.cols));
    if (array == nullptr) return 1;
    double* data = array->data();
    const int stride = complex ? 2 : 1;
    if (!readElements(file, precision, data, n, stride) ||
        (complex && !readElements(file, precision, data + 1, n, 2))) {
        // On a short read the array is freed and *out stays null.
        engine.freeMatrix(array);
        return 1;
    }
    SymbolEntry* cell = engine.newValueCell(SymbolEntry::DARRAY, array, false);
    if (cell == nullptr) return 1;
    if (header.type % 10 == 1) cell->flags |= SymbolEntry::STRING;
    *out = cell;
    return 0;
}

// Skips to the next token that can start a number (a digit, point, sign or whole nan/inf word),
// then takes that token up to whitespace, keeping at most numberChars characters.
void VariableRecords::readNumber(NumoFile& file, double* x, int* end) {
    int c = file.getChar(), before = -1;
    while (c >= 0 && !isDigit(c) && c != '.' && c != '+' && c != '-' && !numberWordAhead(file, c, before)) {
        before = c;
        c = file.getChar();
    }
    char text[numberChars + 1];
    int n = 0;
    while (c >= 0 && c != ' ' && c != '\t' && c != '\r' && c != '\n') {
        if (n < numberChars) text[n++] = char(c);
        c = file.getChar();
    }
    text[n] = 0;
    // The longest leading part that reads as a decimal number.
    int at = 0;
    if (text[at] == '+' || text[at] == '-') ++at;
    int digits = 0;
    while (isDigit((unsigned char)text[at])) ++at, ++digits;
    if (text[at] == '.') {
        ++at;
        while (isDigit((unsigned char)text[at])) ++at, ++digits;
    }
    // Without a digit there is no decimal prefix, so "-.e5" has length 0.
    int length = digits > 0 ? at : 0;
    // An exponent counts only when digits follow it: "2.5e+" reads as 2.5 and "1e3x" as 1000.
    if (digits > 0 && (text[at] == 'e' || text[at] == 'E')) {
        int e = at + 1;
        if (text[e] == '+' || text[e] == '-') ++e;
        if (isDigit((unsigned char)text[e])) {
            while (isDigit((unsigned char)text[e])) ++e;
            length = e;
        }
    }
    // Otherwise the whole text may be a word the writer uses for a non-finite element.
    const bool negative = text[0] == '-';
    // Only a token without a decimal prefix is tried as a word: "-INF" gives negative infinity,
    // "nan" gives NaN, and any other text gives 0.
    const int word = length == 0 ? numberWord(text + (negative || text[0] == '+' ? 1 : 0)) : 0;
    text[length] = 0;
    if (word == 'n') {
        *x = std::numeric_limits<double>::quiet_NaN();
    } else if (word == 'i') {
        *x = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    } else {
        *x = length > 0 ? std::strtod(text, nullptr) : 0.0;
    }
    *end = c < 0 ? ' ' : c;
    // *end first holds the character that ended the token (a blank at end of file). Blanks after
    // it are skipped, so a trailing blank before a line end still reports that line end, and end
    // of file counts as '\n'.
    c = file.getChar();
    while (c == ' ' || c == '\t') c = file.getChar();
    if (c < 0) {
        *end = '\n';
    } else if (c == '\r' || c == '\n') {
        *end = c;
    } else {
        // Another token follows on the same line; it is put back for the next call, and *end keeps
        // the token's own terminator.
        file.ungetChar(c);
    }
}

// Makes two passes over the file from its start. The first counts the rows and the numbers of the
// longest row; the second fills a real matrix of that many rows and columns, column-major.
int VariableRecords::readTextValue(QalixProgram& engine, NumoFile& file, SymbolEntry** out) {
    *out = nullptr;
    auto isLineEnd = [](int e) { return e == '\r' || e == '\n'; };
    int64_t rows = 0, widest = 0;
    double x = 0;
    int end = ' ';
    file.seek(0);
    while (!file.atEnd()) {
        int64_t count = 0;
        // Each line yields at least one number, since readNumber runs before the line end is
        // tested.
        do {
            readNumber(file, &x, &end);
            ++count;
        } while (!isLineEnd(end));
        if (count > widest) widest = count;
        ++rows;
        // Between rows everything up to a digit, point or number word is skipped, so blank lines
        // and lines without numbers add no row.
        int c = file.getChar(), before = -1;
        while (c >= 0 && !isDigit(c) && c != '.' && !numberWordAhead(file, c, before)) {
            before = c;
            c = file.getChar();
        }
        if (c >= 0) file.ungetChar(c);
        end = ' ';
    }
    // Only a file holding no number gives 0 rows, and the result is then [].
    if (rows * widest == 0) {
        SymbolEntry* cell = engine.newCell();
        if (cell == nullptr) return 1;
        cell->kind = SymbolEntry::EMPTY;
        *out = cell;
        return 0;
    }
    // E.g. the lines "1 2 3" and "4 5" give a 2 by 3 matrix, and the loop below never writes the
    // second row's third element.
    if (rows > INT32_MAX || widest > INT32_MAX || !NumericArray::sizeAllowed(rows, widest)) return 1;
    NumericArray* array = engine.newRealMatrix(int(rows), int(widest));
    if (array == nullptr) return 1;
    double* data = array->data();
    file.seek(0);
    for (int64_t r = 0; r < rows; ++r) {
        for (int64_t c = 0; c < widest; ++c) {
            readNumber(file, &x, &end);
            data[c * rows + r] = x;
            // A short row stops at its line end, so the next row starts on the next line.
            if (isLineEnd(end)) break;
        }
    }
    SymbolEntry* cell = engine.newValueCell(SymbolEntry::DARRAY, array, false);
    if (cell == nullptr) return 1;
    *out = cell;
    return 0;
}

// Answers 0 on success, or when the engine's error code is set after a store. Answers 1 on a bad
// header, a failed read or a name that takes no variable. Variables stored from earlier records
// stay stored.
int VariableRecords::loadFile(QalixProgram& engine, SymbolTable& table, NumoFile& file,
                              const std::vector<std::string>* names) {
    int first = file.getChar();
    if (first < 0) return 1;
    // With no name list, a printable ASCII first byte (32 to 126) selects the text form, loaded as
    // one variable named by baseName of the file; a name list always means records.
    if (names == nullptr && first < 128 && first >= 32 && first != 127) {
        SymbolEntry* entry = variableEntry(table, baseName(file.name()));
        if (entry == nullptr) return 1;
        SymbolEntry* value = nullptr;
        if (readTextValue(engine, file, &value) != 0) return 1;
        enterValue(engine, entry, value);
        return 0;
    }
    unsigned char header[headerBytes];
    // The byte already read is the first header byte; each later loop turn likewise reads one byte
    // ahead to detect the end of the file.
    header[0] = (unsigned char)first;
    for (;;) {
        if (file.read(reinterpret_cast<char*>(header + 1), headerBytes - 1) != headerBytes - 1) return 1;
        Header h;
        h.type = getWord(header);
        h.rows = getWord(header + 4);
        h.cols = getWord(header + 8);
        h.imaginary = getWord(header + 12);
        h.nameBytes = getWord(header + 16);
        // Type words from 0 to 999 pass; the name length must lie within
        // minNameBytes..maxNameBytes and the name must end in a zero byte inside it.
        if (h.type < 0 || h.type / 1000 != 0) return 1;
        if (h.nameBytes < minNameBytes || h.nameBytes > maxNameBytes) return 1;
        char nameBuf[maxNameBytes];
        if (file.read(nameBuf, h.nameBytes) != h.nameBytes || nameBuf[h.nameBytes - 1] != 0) return 1;
        // The name ends at its first zero byte.
        const std::string name(nameBuf);
        SymbolEntry* value = nullptr;
        // Each record's value is read even when it is not wanted, which also moves the file past
        // it.
        if (readMatValue(engine, file, h, &value) != 0) return 1;
        bool wanted = true;
        if (names != nullptr) {
            wanted = false;
            for (const std::string& w : *names) wanted = wanted || w == name;
        }
        // An unwanted record, or a name that takes no variable, has its value released; a name
        // that appears twice keeps the later value.
        SymbolEntry* entry = wanted ? variableEntry(table, name) : nullptr;
        if (entry != nullptr)
            enterValue(engine, entry, value);
        else
            engine.releaseCell(value);
        // A relation that failed following a stored variable stops the load, as it stops a
        // statement.
        if (engine.errorCode.load() != 0) return 0;
        const int next = file.getChar();
        // End of file right after a record ends the load with success.
        if (next < 0) return 0;
        header[0] = (unsigned char)next;
    }
}
