#pragma once
// MatrixLayout - reads the rows of a matrix as the IDE displays it back into
// elements, independently of the formatter: where each element's text ends
// on its line, and whether that text is the element written to the digits it
// shows. The layout tests use it on the formatter's text and on what the
// Output window and the diary hold.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ide/ResultFormatter.h"

namespace matrixlayout {

// One element of a displayed row: where its text (or its real part, for a
// complex element) ends on the line, and, for a complex element, where the
// whole element ends (its "j").
struct Element {
    size_t realEnd = 0;
    size_t end = 0;
    std::string real, imag;
    char sign = 0;
};

inline bool isBlank(char c) { return c == ' '; }

// A number text written in one of the display modes reads back as v: within half a unit of
// its last shown digit (a whole number within 0.5, "1.5000E+00" within 5e-5).
inline bool readsBack(const std::string& t, double v, int mode) {
    using numora::ResultFormatter;
    if (mode == ResultFormatter::Hex) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return t.size() == 16 && std::strtoull(t.c_str(), nullptr, 16) == bits;
    }
    if (mode == ResultFormatter::PlusMinus) return t == (v == 0 ? "0" : v < 0 ? "-" : "+");
    char* stop = nullptr;
    const double read = std::strtod(t.c_str(), &stop);
    if (t.empty() || *stop != 0) return false;
    const size_t dot = t.find('.');
    const size_t exp = t.find_first_of("eE");
    const int decimals = dot == std::string::npos ? 0 : int((exp == std::string::npos ? t.size() : exp) - dot - 1);
    const int power = exp == std::string::npos ? 0 : std::atoi(t.c_str() + exp + 1);
    const double unit = std::pow(10.0, power - decimals);
    return std::fabs(read - v) <= 0.5 * unit * (1 + 1e-9) + 1e-15 * std::fabs(v);
}

// The elements of one real row: texts separated by blanks.
inline std::vector<Element> realRow(const std::string& line) {
    std::vector<Element> out;
    size_t k = 0;
    while (k < line.size()) {
        while (k < line.size() && isBlank(line[k])) ++k;
        if (k >= line.size()) break;
        Element e;
        while (k < line.size() && !isBlank(line[k])) e.real += line[k++];
        e.realEnd = e.end = k;
        out.push_back(e);
    }
    return out;
}

// The elements of one complex row: each ends in "j"; its sign is the "+" or "-" that splits
// it into two whole numbers of the display (an exponent's sign does not).
inline std::vector<Element> complexRow(const std::string& line) {
    std::vector<Element> out;
    size_t start = 0;
    auto whole = [](const std::string& s) {
        const size_t a = s.find_first_not_of(' ');
        if (a == std::string::npos) return false;
        const std::string t = s.substr(a);
        if (t == "+" || t == "-" || t == "NaN" || t == "inf" || t == "-inf") return true;
        if (t.size() == 16 && t.find_first_not_of("0123456789abcdef") == std::string::npos) return true;
        char* stop = nullptr;
        std::strtod(t.c_str(), &stop);
        return *stop == 0;
    };
    for (size_t j = line.find('j'); j != std::string::npos; j = line.find('j', start)) {
        const std::string piece = line.substr(start, j - start);
        Element e;
        for (size_t p = 1; p < piece.size(); ++p) {
            if ((piece[p] != '+' && piece[p] != '-') || piece[p - 1] == 'e' || piece[p - 1] == 'E') continue;
            if (!whole(piece.substr(0, p)) || !whole(piece.substr(p + 1))) continue;
            e.sign = piece[p];
            e.real = piece.substr(piece.find_first_not_of(' '), p - piece.find_first_not_of(' '));
            e.imag = piece.substr(p + 1);
            e.imag.erase(0, e.imag.find_first_not_of(' '));
            e.realEnd = start + p;
            break;
        }
        e.end = j + 1;
        out.push_back(e);
        start = j + 1;
    }
    return out;
}

}  // namespace matrixlayout
