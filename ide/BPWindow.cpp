/*
 * Holds the breakpoints as texts in entries_, in the order they were added, and mirrors them into
 * a sorted QListWidget that refreshList rebuilds from scratch. Each add or removal changes
 * entries_ first, then rebuilds the list, then emits breakpointsChanged. Entries are matched by
 * text with case ignored, through a linear scan. slots_ is only a count carried to and from the
 * layout file beside the entries.
 */
#include "ide/BPWindow.h"

#include <QEvent>
#include <QListWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "ide/SetupFile.h"
#include "platform/system/PathText.h"
#include "platform/views/VMessageBox.h"

namespace numora {
namespace {

std::string latin1(const QString& s) { return s.toLatin1().toStdString(); }

}  // namespace

// slots_ starts at the layout file's initial count and never limits how many entries the vector
// holds.
BPWindow::BPWindow(QWidget* parent) : QWidget(parent), list_(new QListWidget(this)), slots_(SetupFile::initialSlots) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_);
    list_->setSortingEnabled(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->installEventFilter(this);
    // The window's keyboard is its list's.
    setFocusProxy(list_);
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { selectionChanged(); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { doubleClicked(); });
}

std::string BPWindow::entryText(const std::string& file, int line) { return file + " at line " + std::to_string(line); }

int BPWindow::find(const std::string& text) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (equalsCaseBlind(entries_[i], text)) return int(i);
    return -1;
}

// Nothing here rejects a duplicate, and the slot count only grows.
void BPWindow::addBreakpoint(const std::string& file, int line) {
    // The slot array grows as the saved list's array does: by half when full.
    if (std::int32_t(entries_.size()) >= slots_) slots_ = SetupFile::grownSlots(slots_);
    entries_.push_back(entryText(file, line));
    refreshList();
    emit breakpointsChanged();
}

bool BPWindow::isBreakpoint(const std::string& file, int line, bool select) {
    const std::string text = entryText(file, line);
    if (find(text) < 0) return false;
    if (select) {
        // Selecting from here asks nothing: only the user's selection offers removal.
        const QSignalBlocker quiet(list_);
        for (int r = 0; r < list_->count(); ++r)
            if (equalsCaseBlind(latin1(list_->item(r)->text()), text)) {
                list_->setCurrentRow(r);
                break;
            }
    }
    return true;
}

void BPWindow::removeAt(int index) {
    // index must be a valid position, such as a nonnegative result of find.
    entries_.erase(entries_.begin() + index);
    refreshList();
    emit breakpointsChanged();
}

void BPWindow::removeBreakpoint(const std::string& file, int line) {
    const int i = find(entryText(file, line));
    if (i >= 0) removeAt(i);
}

void BPWindow::refreshList() {
    // Blocking signals keeps clear and addItem from firing itemSelectionChanged, which would ask
    // the user about removal.
    const QSignalBlocker quiet(list_);
    list_->setUpdatesEnabled(false);
    list_->clear();
    for (const std::string& e : entries_) list_->addItem(QString::fromLatin1(e.data(), qsizetype(e.size())));
    list_->setUpdatesEnabled(true);
}

void BPWindow::selectionChanged() {
    // Only an entry the user selected is offered: a click on the empty part of the list
    // clears the selection and leaves the last current entry behind.
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty()) return;
    const std::string text = latin1(selected.front()->text());
    char question[4200];
    std::snprintf(question, sizeof question, "Remove breakpoint in %s ?", text.c_str());
    if (!VMessageBox::askYesNo(this, "Numora", question)) return;
    // The entry is looked up by its text because the sorted list's rows do not follow the order of
    // entries_.
    const int i = find(text);
    if (i >= 0) removeAt(i);
}

void BPWindow::doubleClicked() {
    QListWidgetItem* item = list_->currentItem();
    if (item == nullptr) return;
    std::istringstream words(latin1(item->text()));
    std::string file, at, lineWord, number;
    words >> file >> at >> lineWord >> number;
    emit showLineRequested(file, std::atoi(number.c_str()));
}

bool BPWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_) {
        // Swallowing key events means the keyboard never moves the selection, so only a mouse
        // selection can prompt a removal.
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) return true;
        if (event->type() == QEvent::FocusIn) emit activated();
    }
    return QWidget::eventFilter(watched, event);
}

void BPWindow::writeArchive(SetupFile& file) const {
    file.breakpointList = entries_;
    file.slotCount = slots_;
}

void BPWindow::readArchive(const SetupFile& file) {
    entries_ = file.breakpointList;
    // The slot count is kept at least as large as the number of entries read.
    slots_ = std::max<std::int32_t>(file.slotCount, std::int32_t(entries_.size()));
    refreshList();
    emit breakpointsChanged();
}

}  // namespace numora
