#include "ide/VarWindow.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "ide/IdeEngineHost.h"
#include "ide/VarCellDelegate.h"
#include "platform/views/VBeep.h"
#include "platform/system/Collation.h"

namespace numora {

namespace {

bool isArrow(int key) {
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
}

std::string trimmed(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    const size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// A whole text as one double, in the C locale whatever the process's is.
bool toDouble(std::string_view s, double& v) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '+') return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// The shortest text that the language reads back as exactly v.
std::string numberText(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// "a", "bj", "a+bj", "a-bj" (i for j as well; "j" alone is 1j).
bool complexValue(const std::string& t, std::string& out) {
    double re = 0;
    if (toDouble(t, re)) {
        out = numberText(re);
        return true;
    }
    const char last = t.empty() ? '\0' : t.back();
    if (last != 'j' && last != 'i' && last != 'J' && last != 'I') return false;
    const std::string body = t.substr(0, t.size() - 1);
    // The sign that starts the imaginary part: not the first character and
    // not an exponent's sign.
    size_t split = std::string::npos;
    for (size_t k = body.size(); k-- > 1;)
        if ((body[k] == '+' || body[k] == '-') && body[k - 1] != 'e' && body[k - 1] != 'E') {
            split = k;
            break;
        }
    std::string imText = body;
    re = 0;
    if (split != std::string::npos) {
        if (!toDouble(std::string_view(body).substr(0, split), re)) return false;
        imText = body.substr(split);
    }
    double im = 0;
    if (imText.empty() || imText == "+")
        im = 1;
    else if (imText == "-")
        im = -1;
    else if (!toDouble(imText, im))
        return false;
    // The language writes imaginary parts as literals; they have no spelling
    // for infinity or NaN.
    if (!std::isfinite(im)) return false;
    out = "(" + numberText(re) + (std::signbit(im) ? "-" : "+") + numberText(std::fabs(im)) + "j)";
    return true;
}

std::string quoted(const std::string& chars) {
    std::string q = "'";
    for (char c : chars) {
        q += c;
        if (c == '\'') q += '\'';
    }
    return q + "'";
}

// The characters of a quoted text: the outer quotes dropped, '' read as '.
std::string unquoted(const std::string& t) {
    std::string s;
    for (size_t k = 1; k + 1 < t.size(); ++k) {
        s += t[k];
        if (t[k] == '\'' && k + 2 < t.size() && t[k + 1] == '\'') ++k;
    }
    return s;
}

// What the table shows while no name is chosen: one cell holding 0.
QalixValueRecord zeroRecord() {
    static double zero = 0;
    QalixValueRecord rec{};
    rec.rows = 1;
    rec.cols = 1;
    rec.type = QalixTypeReal;
    rec.data = &zero;
    return rec;
}

}  // namespace

VarWindow::VarWindow(IdeEngineHost* session, QWidget* parent)
    : QWidget(parent),
      session_(session),
      sash_(new QSplitter(Qt::Horizontal, this)),
      names_(new QListWidget(sash_)),
      position_(new QLabel),
      edit_(new VarEditLine(this)),
      table_(new QTableView),
      info_(new QLabel(this)) {
    auto* right = new QWidget(sash_);
    auto* grid = new QGridLayout(right);
    grid->setContentsMargins(4, 0, 0, 0);
    grid->setSpacing(4);
    grid->addWidget(position_, 0, 0);
    grid->addWidget(edit_, 0, 1);
    grid->addWidget(table_, 1, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    sash_->addWidget(names_);
    sash_->addWidget(right);
    sash_->setChildrenCollapsible(false);
    connect(sash_, &QSplitter::splitterMoved, this, [this] { sashMoved_ = true; });

    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(4);
    outer->addWidget(sash_, 1);
    outer->addWidget(separator);
    outer->addWidget(info_);

    names_->setFrameShape(QFrame::Box);
    const QFontMetrics fm(table_->font());
    table_->horizontalHeader()->setDefaultSectionSize(10 * fm.averageCharWidth());
    table_->verticalHeader()->setMinimumSectionSize(1);
    table_->verticalHeader()->setDefaultSectionSize(fm.height() + 3);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setItemDelegate(new VarCellDelegate(table_));
    table_->installEventFilter(this);

    connect(names_, &QListWidget::currentRowChanged, this, [this] { showVariable(false); });
    connect(names_, &QListWidget::itemDoubleClicked, this, [this] { showVariable(false); });
    // A click on the cell already chosen chooses it again for typing: the
    // edit line takes the keyboard, as for any other cell.
    connect(table_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (!index.isValid() || index != table_->currentIndex()) return;
        edit_->setFocus();
        edit_->selectAll();
    });
    connect(edit_, &QLineEdit::textChanged, this, [this] {
        if (!updating_) edited_ = true;
    });

    setModel(zeroRecord());
    setInfoLine();
}

VarWindow::~VarWindow() = default;

void VarWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The sash starts at a fifth of the width until the user moves it.
    if (!sashMoved_) {
        const int w = width();
        sash_->setSizes({w / 5, w - w / 5});
    }
}

bool VarWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_ && event->type() == QEvent::KeyPress && !forwarding_) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (isArrow(key)) {
            handleKey(key);
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            handleKey(Qt::Key_Down);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void VarWindow::listVariables() {
    info_->clear();
    // The list stays where it stands: the window refills it as it becomes active, which a
    // click on a name makes it, and the click then lands on the name the user pointed at.
    const int scrolled = names_->verticalScrollBar()->value();
    names_->setUpdatesEnabled(false);
    // Filling and re-selecting are no choice of the user's: the value shown
    // stays until the caller shows it again.
    const QSignalBlocker quiet(names_);
    names_->clear();
    std::vector<char> buffer(QALIX_NAME_LIST_BYTES, '\0');
    QalixProgram* engine = session_ != nullptr ? session_->engine() : nullptr;
    if (engine != nullptr) QalixGetValue(engine, QalixInfoVariableNames, nullptr, buffer.data());
    buffer.back() = '\0';
    const std::string_view text(buffer.data(), strnlen(buffer.data(), buffer.size()));
    std::vector<std::string> found;
    for (size_t start = 0; start < text.size();) {
        size_t stop = text.find('\n', start);
        if (stop == std::string_view::npos) stop = text.size();
        std::string name(text.substr(start, std::min(stop - start, size_t(nameChars))));
        if (!name.empty() && name.back() == '\r') name.pop_back();
        if (!name.empty()) found.push_back(std::move(name));
        start = stop + 1;
    }
    std::stable_sort(found.begin(), found.end(), CollateLess());
    for (const std::string& n : found) names_->addItem(QString::fromLatin1(n.data(), qsizetype(n.size())));
    if (!selected_.empty()) {
        const QString wanted = QString::fromLatin1(selected_.data(), qsizetype(selected_.size()));
        // Walked from the top: a name that is gone leaves the last one selected.
        for (int k = 0; k < names_->count(); ++k) {
            names_->setCurrentRow(k);
            if (names_->item(k)->text() == wanted) break;
        }
    }
    names_->doItemsLayout();
    names_->verticalScrollBar()->setValue(scrolled);
    names_->setUpdatesEnabled(true);
    // The table still shows its value until it is shown again: the info line tells of it.
    setInfoLine();
}

void VarWindow::showVariable(bool keepPosition) {
    const QListWidgetItem* item = names_->currentItem();
    selected_ = item != nullptr ? item->text().toLatin1().toStdString() : std::string();
    const QModelIndex at = keepPosition ? table_->currentIndex() : QModelIndex();

    QalixValueRecord rec = zeroRecord();
    QalixProgram* engine = session_ != nullptr ? session_->engine() : nullptr;
    if (!selected_.empty()) {
        char name[nameChars + 1] = {};
        std::memcpy(name, selected_.data(), std::min(selected_.size(), size_t(nameChars)));
        QalixValueRecord got{};
        if (engine != nullptr && QalixGetValue(engine, QalixInfoVariable, name, &got) == 0) {
            rec = got;
        } else {
            // Gone, or never had a value: shown as an empty value of that name.
            rec = QalixValueRecord{};
            rec.type = QalixTypeEmpty;
            std::memcpy(rec.name, name, sizeof name);
        }
    }
    setModel(rec);
    if (at.isValid()) {
        const int row = std::min(at.row(), model_->rows() - 1);
        const int column = std::min(at.column(), model_->columns() - 1);
        // A refill keeps the cell where it was; the keyboard stays where the user has it.
        restoring_ = true;
        table_->setCurrentIndex(model_->index(row, column));
        restoring_ = false;
    } else {
        table_->scrollToTop();
        position_->clear();
        updating_ = true;
        edit_->clear();
        updating_ = false;
    }
    edited_ = false;
    setInfoLine();
}

void VarWindow::refresh() {
    listVariables();
    showVariable(true);
}

void VarWindow::setModel(const QalixValueRecord& rec) {
    auto* model = new VarModel(session_ != nullptr ? session_->formatter() : fallback_, rec,
                               QFontMetrics(table_->font()).averageCharWidth(), this);
    QItemSelectionModel* oldSelection = table_->selectionModel();
    VarModel* old = model_;
    table_->setModel(model);
    model_ = model;
    delete oldSelection;
    delete old;
    for (int c = 0; c < model->columns(); ++c) table_->setColumnWidth(c, model->columnWidth(c));
    connect(table_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (current.isValid()) cellSelected(current.row(), current.column());
    });
}

void VarWindow::setInfoLine() { info_->setText(QString::fromLatin1(model_->infoText())); }

void VarWindow::cellSelected(int row, int column) {
    edited_ = false;
    updating_ = true;
    position_->setText(QStringLiteral("(%1,%2)").arg(row + 1).arg(column + 1));
    edit_->setText(QString::fromLatin1(model_->cellText(row, column)));
    edit_->setModified(false);
    if (!restoring_) edit_->setFocus();
    edit_->selectAll();
    updating_ = false;
}

void VarWindow::handleKey(int key) {
    if (!isArrow(key)) return;
    const QModelIndex cell = table_->currentIndex();
    if (edited_ && !selected_.empty() && cell.isValid()) {
        const std::optional<std::string> statement = assignment(selected_, cell.row() + 1, cell.column() + 1,
                                                                edit_->text().toLatin1().toStdString(), model_->type());
        if (statement) {
            emit assignmentRequested(*statement);
            listVariables();
            showVariable(true);
        } else {
            numora::VBeep::beep();
        }
    }
    forwarding_ = true;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(table_, &press);
    forwarding_ = false;
}

bool VarWindow::isIdentifier(const std::string& name) {
    if (name.empty() || name.size() > size_t(nameChars)) return false;
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!letter(name[0])) return false;
    return std::all_of(name.begin() + 1, name.end(), [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

std::optional<std::string> VarWindow::assignment(const std::string& name, int row, int column, const std::string& text,
                                                 int type) {
    if (!isIdentifier(name) || row < 1 || column < 1) return std::nullopt;
    const std::string t = trimmed(text);
    if (t.empty()) return std::nullopt;
    // A line break or a zero byte would end the statement early.
    if (t.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) return std::nullopt;
    std::string value;
    if (t.size() >= 2 && t.front() == '\'' && t.back() == '\'')
        value = quoted(unquoted(t));
    else if (!complexValue(t, value)) {
        if (type != QalixTypeString) return std::nullopt;
        value = quoted(t);
    }
    return name + "(" + std::to_string(row) + "," + std::to_string(column) + ")=" + value + ";\r\n";
}

}  // namespace numora
