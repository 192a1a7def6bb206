#pragma once
// VarModel - one variable's value as the Variables window's table: a copy of
// the engine's value record with its own copy of the elements (the engine's
// data is valid only until its next call), one cell per element in column
// order, at least one row and one column. Cells read as the main view's
// number display shows numbers; complex parts are joined with "j"; string
// elements show as one quoted character. Each column starts wide enough for
// its widest text; drawing widens a column whose text did not fit.

#include <QAbstractTableModel>

#include <string>
#include <vector>

#include "numeng1.h"

namespace numora {

class ResultFormatter;

class VarModel : public QAbstractTableModel {
public:
    // The text shown in place of a cell that does not fit its column.
    static constexpr const char* overflowText = "#####################";

    // rec's data is copied now; averageCharWidth sizes the columns.
    VarModel(const ResultFormatter& format, const QalixValueRecord& rec, int averageCharWidth,
             QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    std::string cellText(int row, int column) const;
    // "r x c" with the kind of value: the window's info line.
    std::string infoText() const;

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    int type() const { return type_; }
    const std::string& name() const { return name_; }
    int columnWidth(int column) const;
    void setColumnWidth(int column, int width);

private:
    const ResultFormatter& format_;
    int32_t recordRows_, recordColumns_;
    int type_;
    std::string name_;
    std::vector<double> data_;
    int rows_, columns_;
    std::vector<int> widths_;
};

}  // namespace numora
