// Matrix constructors: zeros, ones, eye and rand, with rand's distribution,
// seed and query options. Sizes given as numbers go through a checked
// conversion, so NaN, infinities and sizes past the element limit are engine
// errors rather than wrapped or undefined sizes; sizes of zero or below give [].
//
// The option calls rand('uniform'), rand('normal') and rand('seed') make no
// value: they push an unnamed undefined cell, which an assignment to ans
// passes over silently and any other use reports as an undefined variable.
// Compiled code is never rewritten.
#include "engine/library/Constructors.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/core/CharacterCodes.h"
#include "engine/core/DoubleArray.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "platform/numerics/NormalGenerator.h"
#include "platform/numerics/UniformGenerator.h"

namespace {
constexpr int optionWordLimit = 50;
constexpr double reseedScale = 300000.0;

enum Constructor { zerosRow = 0, onesRow = 1, eyeRow = 2, randRow = 3 };

bool isRealScalar(const SymbolEntry* c) {
    return isValue(c) && !c->value.array->isComplex() && c->value.array->rows() == 1 && c->value.array->cols() == 1;
}

// The first word of a string value: blanks and tabs skipped, at most limit characters.
std::string firstWord(const NumericArray* text, int limit) {
    const int n = text->rows() * text->cols();
    int k = 0;
    auto code = [text](int at) { return characterOfCode(text->realAt(-1, at)); };
    while (k < n && (code(k) == ' ' || code(k) == '\t')) ++k;
    std::string word;
    while (k < n && int(word.size()) < limit) {
        char c = code(k++);
        if (c == ' ' || c == '\t' || c == '\0') break;
        word += c;
    }
    return word;
}

// A seed from the integer part of a number: NaN and values no long can hold are refused.
bool seedOf(double x, long& seed) {
    double t = std::trunc(x);
    if (!(t >= -2147483648.0 && t <= 2147483647.0)) return false;
    seed = long(t);
    return true;
}
}  // namespace

void opConstructors(QalixProgram& engine, int argument) {
    const int count = engine.checkArgCount(0, 2);
    if (engine.errorCode != 0) return;
    SymbolEntry* last = nullptr;
    SymbolEntry* first = nullptr;
    if (count == 0) {
        last = engine.newScalarCell(SymbolEntry::DARRAY, 1.0, false);
    } else {
        last = engine.currentStack->pop();
        if (count == 2) first = engine.currentStack->pop();
    }
    SymbolEntry* result = engine.newCell();
    auto finish = [&]() {
        if (result != nullptr) engine.currentStack->push(result);
        engine.releaseCell(last);
        engine.releaseCell(first);
    };
    if (result == nullptr || last == nullptr) {
        engine.setErrorCode(errorOperationFailed);
        return finish();
    }
    // An undefined argument, first or last, is reported by its name.
    for (SymbolEntry* c : {last, first}) {
        if (c != nullptr && c->kind == SymbolEntry::UNDEF) {
            engine.noteCellName(c);
            engine.setErrorCode(errorUndefinedVariable);
            return finish();
        }
    }

    if (argument == randRow && isValue(last) && last->hasFlag(SymbolEntry::STRING)) {
        const std::string word = firstWord(last->value.array, optionWordLimit);
        if (word == "uniform") {
            engine.randomDistribution = 0;
        } else if (word == "normal") {
            engine.randomDistribution = 1;
        } else if (word == "dist") {
            const char* distribution = engine.randomDistribution == 1 ? "normal" : "uniform";
            SymbolEntry* name = engine.newStringCell(SymbolEntry::DARRAY, distribution, false);
            if (name == nullptr) {
                engine.setErrorCode(errorOperationFailed);
            } else {
                engine.freeCellValue(result);
                result = name;
            }
        } else if (word == "seed") {
            // rand(s, 'seed') seeds with s; rand('seed') alone with the first code of its text.
            const SymbolEntry* source = isValue(first) ? first : last;
            long seed = 0;
            if (!seedOf(source->value.array->realAt(-1, 0), seed)) {
                engine.setErrorCode(errorInvalidOperand);
            } else {
                engine.uniformGenerator->seed(seed);
                engine.normalGenerator->seed(seed);
            }
        } else {
            engine.setErrorCode(errorInvalidOperand);
        }
        return finish();
    }

    int rows = 0;
    int cols = 0;
    const SymbolEntry* rowSource = count == 2 ? first : last;
    if (isRealScalar(last) && isRealScalar(rowSource)) {
        const double r = rowSource->value.array->realAt(0, 0);
        const double c = last->value.array->realAt(0, 0);
        if (std::isnan(r) || std::isnan(c)) {
            engine.setErrorCode(errorInvalidOperand);
            return finish();
        }
        // Sizes of zero or below (-Inf too) make []; sizes past what an array can hold are errors.
        if (r >= 1.0 && c >= 1.0) {
            int64_t rr = 0;
            int64_t cc = 0;
            if (!QalixProgram::checkedCount(r, NumericArray::kMaxElements, rr) ||
                !QalixProgram::checkedCount(c, NumericArray::kMaxElements, cc) || !NumericArray::sizeAllowed(rr, cc)) {
                engine.setErrorCode(errorOperationFailed);
                return finish();
            }
            rows = int(rr);
            cols = int(cc);
        }
    } else if (isValue(last)) {
        rows = last->value.array->rows();
        cols = last->value.array->cols();
    }
    if (rows <= 0 || cols <= 0) {
        result->kind = SymbolEntry::EMPTY;
        return finish();
    }
    NumericArray* made = nullptr;
    if (argument == randRow) {
        DoubleArray* shape = engine.newRealMatrix(rows, cols);
        if (shape != nullptr) {
            // The fill draws from a copy; the generator itself then draws once and
            // re-seeds from that number, which equals the result's first element.
            if (engine.randomDistribution == 1) {
                made = shape->fillNormal(*engine.normalGenerator);
                double z = engine.normalGenerator->draw();
                engine.normalGenerator->seed(long(std::trunc(z * reseedScale)));
            } else {
                made = shape->fillUniform(*engine.uniformGenerator);
                double u = engine.uniformGenerator->draw();
                engine.uniformGenerator->seed(long(std::trunc(u * reseedScale)));
            }
            engine.freeMatrix(shape);
        }
    } else {
        DoubleArray* filled = engine.newFilledRealMatrix(rows, cols, argument == onesRow ? 1.0 : 0.0);
        if (filled != nullptr && argument == eyeRow) {
            const int diagonal = rows < cols ? rows : cols;
            for (int k = 0; k < diagonal; ++k) filled->setElement(k, k, 1.0);
        }
        made = filled;
    }
    if (made == nullptr) {
        engine.setErrorCode(errorOperationFailed);
        return finish();
    }
    result->kind = SymbolEntry::DARRAY;
    result->value.array = made;
    finish();
}
