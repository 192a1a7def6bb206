/*
 * Presents one value record as a table for the Variables window. The constructor copies the
 * record's elements and formats every cell once to set each column's starting width. After that,
 * data and headerData serve the view, and cellText formats the copied elements with format_.
 * Column widths are kept in widths_: columnWidth reads them and setColumnWidth replaces them.
 */
#include "ide/VarModel.h"

#include <algorithm>
#include <cstring>

#include "ide/ResultFormatter.h"

namespace numora {

VarModel::VarModel(const ResultFormatter& format, const QalixValueRecord& rec, int averageCharWidth, QObject* parent)
    : QAbstractTableModel(parent),
      format_(format),
      recordRows_(std::max(rec.rows, 0)),
      recordColumns_(std::max(rec.cols, 0)),
      type_(rec.type),
      name_(rec.name, strnlen(rec.name, sizeof rec.name)),
      rows_(std::max(recordRows_, 1)),
      columns_(std::max(recordColumns_, 1)) {
    const bool shown = type_ == QalixTypeReal || type_ == QalixTypeComplex || type_ == QalixTypeString;
    if (shown && rec.data != nullptr) {
        // A complex element takes two doubles; other types copy nothing, which leaves data_ empty.
        const size_t n = size_t(recordRows_) * size_t(recordColumns_) * (type_ == QalixTypeComplex ? 2 : 1);
        data_.assign(rec.data, rec.data + n);
    }
    widths_.assign(size_t(columns_), -1);
    // Every element is formatted once here, so a column opens wide enough
    // for its widest text.
    for (int c = 0; c < columns_; ++c) {
        size_t widest = 3;
        for (int r = 0; r < rows_; ++r) widest = std::max(widest, cellText(r, c).size());
        // The width is in pixels: the widest text, at least 3 characters, plus 6, times
        // averageCharWidth. A widest text "2.5000" with 7-pixel characters gives 84.
        widths_[size_t(c)] = int(widest + 6) * averageCharWidth;
    }
}

int VarModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int VarModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

std::string VarModel::cellText(int row, int column) const {
    if (row < 0 || column < 0 || row >= rows_ || column >= columns_) return {};
    // Column by column; whenever there are elements, rows_ equals recordRows_.
    const size_t k = size_t(row) + size_t(rows_) * size_t(column);
    // A value with no elements still shows one cell, which has nothing to show.
    if (k >= size_t(recordRows_) * size_t(recordColumns_) || data_.empty()) return {};
    switch (type_) {
    case QalixTypeReal:
        return format_.formatNumber(data_[k]);
    case QalixTypeComplex: {
        const double re = data_[2 * k], im = data_[2 * k + 1];
        // A negative imaginary part's text carries its own '-', so no '+' is added; a zero
        // imaginary part shows only the real part.
        if (im < 0) return format_.formatNumber(re) + format_.formatNumber(im) + "j";
        if (im > 0) return format_.formatNumber(re) + "+" + format_.formatNumber(im) + "j";
        return format_.formatNumber(re);
    }
    case QalixTypeString: {
        // The code as the display shows one: truncated, one byte.
        const double code = data_[k];
        // Codes from -128 up to below 256 become one byte; any other code shows as '?'.
        const char c = code >= -128 && code < 256 ? char(int(code)) : '?';
        return std::string("'") + c + "'";
    }
    default:
        return {};
    }
}

std::string VarModel::infoText() const {
    // The sizes as stored, with negative values already raised to 0.
    std::string s = std::to_string(long(recordRows_)) + " x " + std::to_string(long(recordColumns_));
    if (type_ == QalixTypeUnassignedOutput)
        s += ", doesn't exist yet";
    else if (type_ == 2 || type_ == QalixTypeComplex)
        s += ", Complex";
    else if (type_ == QalixTypeString)
        s += ", String";
    return s;
}

QVariant VarModel::data(const QModelIndex& index, int role) const {
    if (role == Qt::DisplayRole) return QString::fromLatin1(cellText(index.row(), index.column()));
    return {};
}

QVariant VarModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::DisplayRole) {
        // Row headers carry a trailing blank and are right-aligned; column headers are centred.
        if (orientation == Qt::Vertical) return QStringLiteral("R%1 ").arg(section + 1);
        return QStringLiteral("C%1").arg(section + 1);
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(orientation == Qt::Vertical ? Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter)
                                                               : Qt::Alignment(Qt::AlignCenter));
    return {};
}

// A column out of range answers -1.
int VarModel::columnWidth(int column) const { return column >= 0 && column < columns_ ? widths_[size_t(column)] : -1; }

void VarModel::setColumnWidth(int column, int width) {
    // An out-of-range column is ignored; the cell delegate calls this with a wider width when a
    // cell's text does not fit.
    if (column >= 0 && column < columns_) widths_[size_t(column)] = width;
}

}  // namespace numora
