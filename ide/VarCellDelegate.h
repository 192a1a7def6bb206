#pragma once
// VarCellDelegate - draws the Variables window's cells: the text left-aligned
// with a small inset when it fits its column; otherwise a row of "#" centred,
// and the column is widened (after the paint, never inside it) so that the
// next paint shows the text.

#include <QStyledItemDelegate>

class QTableView;

namespace numora {

class VarModel;

class VarCellDelegate : public QStyledItemDelegate {
public:
    explicit VarCellDelegate(QTableView* table);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QTableView* table_;
};

}  // namespace numora
