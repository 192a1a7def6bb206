#pragma once
// ArrayArg - one array as the graphics commands read and make them: an
// argument cell's matrix (looked at, never owned) or an array the command made
// itself (owned). It knows the array's type with its name for error texts and
// reads the data as lines: attached plainly, line k is column k (a series of
// a plot); attached transposed, line k is row k (one text of a string matrix,
// one record of a placement or palette matrix). It also makes ramps, finds
// extremes, reads a row of a string and turns polar coordinates into x-y.
//
// A transposed attachment is a way of reading, not a copy: argument data are
// never moved or duplicated for it.

#include <cstddef>
#include <vector>

class SymbolEntry;
struct ModuleApi;

class ArrayArg {
public:
    enum Type : int {
        real = 0,
        realArray = 1,
        complexScalar = 2,
        complexArray = 3,
        string = 4,
        empty = 5,
        undefined = 6,
        created = 270,
    };

    ArrayArg() = default;

    // Takes the cell's matrix, read by columns; a cell without one leaves the array empty.
    void attach(const ModuleApi* services, SymbolEntry* cell);
    // The same, read by rows.
    void attachTransposed(const ModuleApi* services, SymbolEntry* cell);
    // Looks at data given directly (rows x cols, column-major), read by columns.
    void attachData(const double* data, int rows, int cols, bool isComplex, bool isString);
    // An owned real rows x cols array of zeros.
    void create(int rows, int cols);
    // An owned array whose elements in storage order run evenly from a to b.
    void linspace(int rows, int cols, double a, double b);
    // Back to the empty state.
    void release();
    // Reads by rows instead of columns (or back); an empty array stays as it is.
    void transpose();

    int type() const { return type_; }
    const char* typeName() const { return typeName(type_); }
    static const char* typeName(int type);
    // Types 0 and 1: a real number or array, neither a string nor empty.
    bool isReal() const { return type_ == real || type_ == realArray || type_ == created; }
    bool isString() const { return type_ == string; }
    bool isEmpty() const { return type_ == empty; }

    // The matrix as given (not as read).
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    int count() const { return rows_ * cols_; }
    const double* data() const { return data_; }
    // Lines and elements per line as read.
    int lines() const { return transposed_ ? rows_ : cols_; }
    int lineLength() const { return transposed_ ? cols_ : rows_; }
    double at(int line, int i) const;

    // Smallest and largest element; false (outputs untouched) when there is none.
    bool minMax(double* lo, double* hi) const;
    // A string's line (the last one when row is past it) as text: at most size - 1
    // characters and a terminating zero. Other types leave text untouched.
    void rowToString(char* text, int row, size_t size) const;

    // Angles and radii, both read as series, become x = r cos t in angles and
    // y = r sin t in radii, owned, one series per column. Nothing changes (false)
    // when the series differ in length, or radii has several series and not as many as angles.
    static bool polarToCartesian(ArrayArg& radii, ArrayArg& angles);

private:
    void setOwned(int rows, int cols);

    int type_ = empty;
    int rows_ = 0, cols_ = 0;
    bool transposed_ = false;
    const double* data_ = nullptr;
    std::vector<double> owned_;
};
