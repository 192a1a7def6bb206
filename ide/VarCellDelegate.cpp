#include "ide/VarCellDelegate.h"

#include <algorithm>

#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QPointer>
#include <QTableView>
#include <QTimer>

#include "ide/VarModel.h"

namespace numora {

VarCellDelegate::VarCellDelegate(QTableView* table) : QStyledItemDelegate(table), table_(table) {}

void VarCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem plain = option;
    initStyleOption(&plain, index);
    const QString text = plain.text;
    plain.text.clear();
    // Background, selection and focus as the style draws them; the text is ours.
    QStyledItemDelegate::paint(painter, plain, index);

    const QFontMetrics fm(option.font);
    const int textWidth = fm.horizontalAdvance(text);
    const QRect inner = option.rect.adjusted(2, 1, -2, -1);
    painter->save();
    painter->setPen(
        option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    if (textWidth <= inner.width()) {
        painter->drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, text);
    } else {
        painter->drawText(option.rect, Qt::AlignCenter, QString::fromLatin1(VarModel::overflowText));
        auto* model = const_cast<VarModel*>(dynamic_cast<const VarModel*>(index.model()));
        const int column = index.column();
        // The text's width and 4 pixels, besides what the grid line takes of the column.
        const int wanted = textWidth + 4 + std::max(0, table_->columnWidth(column) - option.rect.width());
        if (model != nullptr) model->setColumnWidth(column, wanted);
        // The header may not be resized from within a paint.
        QPointer<QTableView> table(table_);
        QTimer::singleShot(0, table_, [table, column, wanted] {
            if (table && table->columnWidth(column) < wanted) table->setColumnWidth(column, wanted);
        });
    }
    painter->restore();
}

}  // namespace numora
