/*
 * Asks the user to pick one entry from a list, using the hook when one is installed or a modal Qt
 * dialog built here otherwise.
 */
#include "platform/views/VListDialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace numora {

namespace {

VListDialog::Hook& listHook() {
    static VListDialog::Hook h;
    return h;
}

}  // namespace

std::optional<int> VListDialog::choose(QWidget* parent, const std::string& title,
                                       const std::vector<std::string>& entries) {
    // The hook gets only the title and entries, not the parent.
    if (listHook()) return listHook()(title, entries);
    QDialog d(parent);
    d.setWindowTitle(QString::fromLatin1(title.c_str()));
    // The list, buttons and layout are children of d, so they go away with it on return.
    auto* list = new QListWidget(&d);
    for (const std::string& e : entries) list->addItem(QString::fromLatin1(e.c_str()));
    // Preselecting the first row lets OK alone pick entry 0.
    if (!entries.empty()) list->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    auto* layout = new QVBoxLayout(&d);
    layout->addWidget(list);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &d, &QDialog::accept);
    // An empty list has no current row (-1), so even OK answers nothing.
    if (d.exec() != QDialog::Accepted || list->currentRow() < 0) return std::nullopt;
    return list->currentRow();
}

void VListDialog::setHook(Hook hook) { listHook() = std::move(hook); }

}  // namespace numora
