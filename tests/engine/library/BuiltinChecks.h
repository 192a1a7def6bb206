// Small helpers for tests of built-ins driven through the engine's exported
// interface: operands are put in with QalixSetValue (so the tests need no
// operators; complex ones straight into their cells), statements run one evaluation per line, and results come back
// as plain values to compare with tables of expected elements (checkTable
// runs such a table).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/ComplexArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"
#include "engine/support/EngineHost.h"
#include "numeng1.h"

namespace builtin_checks {

// Value classes and special numbers as the tables of expected results write them.
inline constexpr int R = QalixTypeReal;
inline constexpr int C = QalixTypeComplex;
inline constexpr int S = QalixTypeString;
inline constexpr int E = QalixTypeEmpty;
inline const double inf = std::numeric_limits<double>::infinity();
inline const double notANumber = std::numeric_limits<double>::quiet_NaN();

inline void setEnginePrint(QalixProgram* engine, bool on) {
    QalixSetOption(engine, QalixNamedFlag, reinterpret_cast<intptr_t>("EnginePrint"), on ? "1" : "0");
}

// The character codes of a text, as a string value holds them.
inline std::vector<double> codesOf(const std::string& text) {
    std::vector<double> v;
    for (char c : text) v.push_back(double((unsigned char)c));
    return v;
}

// The little-endian bytes of a double, as the engine's files store it.
inline std::string dbl(double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    std::string s(8, '\0');
    for (int k = 0; k < 8; ++k) s[size_t(k)] = char(bits >> (8 * k));
    return s;
}

// The little-endian 32-bit word at a byte offset.
inline int32_t wordAt(const std::string& bytes, size_t at) {
    uint32_t u = 0;
    for (int k = 0; k < 4; ++k) u |= uint32_t((unsigned char)bytes[at + size_t(k)]) << (8 * k);
    return int32_t(u);
}

struct Value {
    int type = 0;  // QalixTypeReal, ...; 0 when the variable does not exist
    int rows = 0;
    int cols = 0;
    std::vector<double> data;  // complex: re, im pairs
};

inline Value valueOf(EngineHost& host, const char* name) {
    Value v;
    QalixValueRecord rec{};
    if (host.getRecord(name, &rec) != 0) return v;
    v.type = rec.type;
    v.rows = rec.rows;
    v.cols = rec.cols;
    v.data = host.elementsOf(rec);
    return v;
}

inline int setValue(EngineHost& host, const char* name, int type, int rows, int cols, std::vector<double> data) {
    QalixValueRecord rec{};
    rec.rows = rows;
    rec.cols = cols;
    rec.type = int16_t(type);
    rec.data = data.empty() ? nullptr : data.data();
    return QalixSetValue(host.engine(), name, &rec);
}

// A complex variable. The interface's QalixSetValue stores real matrices only,
// so the test puts the array into the variable's cell itself.
inline int setComplex(EngineHost& host, const char* name, int rows, int cols, const std::vector<double>& reIm) {
    QalixProgram* engine = host.engine();
    SymbolEntry* cell = engine->currentTable->find(name, 0);
    if (cell == nullptr) cell = engine->currentTable->install(name, SymbolEntry::UNDEF, 0);
    ComplexArray* array = engine->newComplexMatrix(rows, cols);
    if (cell == nullptr || array == nullptr || reIm.size() != size_t(2 * rows * cols)) return 1;
    for (int k = 0; k < rows * cols; ++k) array->setComplexElement(-1, k, reIm[size_t(2 * k)], reIm[size_t(2 * k + 1)]);
    cell->releaseValue();
    cell->kind = SymbolEntry::DARRAY;
    cell->value.array = array;
    return 0;
}

// Runs each line as one evaluation; answers the error text of the first that fails, or "".
inline std::string run(EngineHost& host, const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        if (host.evaluate(line) != 0) return host.errorText();
    return "";
}

// The error text of a failing operation: "while executing '<op>'" and the message line.
inline std::string failure(const std::string& operation, const std::string& message) {
    return "while executing '" + operation + "'\r\n" + message + "\r\n";
}

// Elements equal within a relative tolerance (exactly for NaN and infinities).
inline bool near(const std::vector<double>& a, const std::vector<double>& b, double tol = 1e-12) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k) {
        if (std::isnan(a[k]) || std::isnan(b[k])) {
            if (std::isnan(a[k]) != std::isnan(b[k])) return false;
            continue;
        }
        if (a[k] == b[k]) continue;
        if (std::fabs(a[k] - b[k]) > tol * (1.0 + std::fabs(b[k]))) return false;
    }
    return true;
}

// Expected result of one table row: type, shape and elements.
struct Expect {
    int type;
    int rows;
    int cols;
    std::vector<double> data;
};

inline std::string describe(const Value& v) {
    std::string s =
        "type " + std::to_string(v.type) + " " + std::to_string(v.rows) + "x" + std::to_string(v.cols) + " {";
    for (double d : v.data) s += " " + std::to_string(d);
    return s + " }";
}

inline bool matches(const Value& v, const Expect& e) {
    return v.type == e.type && v.rows == e.rows && v.cols == e.cols && near(v.data, e.data);
}

// One row of a table of expressions: what "y = <expression>" leaves in y.
struct Row {
    const char* expression;
    Expect expect;
};

// Runs "y = <expression>" for each row and compares y with the row's expectation.
inline void checkTable(EngineHost& host, const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        ASSERT_EQ(run(host, {std::string("y = ") + row.expression}), "") << row.expression;
        Value y = valueOf(host, "y");
        EXPECT_TRUE(matches(y, row.expect)) << row.expression << " gave " << describe(y);
    }
}

}  // namespace builtin_checks
