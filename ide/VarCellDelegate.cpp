#include "ide/VarCellDelegate.h"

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
    painter->setPen(option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                : QPalette::Text));
    if (textWidth <= inner.width()) {
        painter->drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, text);
    } else {
        painter->drawText(option.rect, Qt::AlignCenter, QString::fromLatin1(VarModel::overflowText));
        auto* model = const_cast<VarModel*>(dynamic_cast<const VarModel*>(index.model()));
        const int column = index.column();
        const int wanted = textWidth + 4;
        if (model != nullptr && model->columnWidth(column) < wanted) {
            model->setColumnWidth(column, wanted);
            // The header may not be resized from within a paint.
            QPointer<QTableView> table(table_);
            QPointer<VarModel> owner(model);
            QTimer::singleShot(0, table_, [table, owner, column, wanted] {
                if (table && owner && table->model() == owner) table->setColumnWidth(column, wanted);
            });
        }
    }
    painter->restore();
}

}  // namespace numora
