/*
 * Implements a modal browser for the help comments of the engine's program files. The constructor
 * lays out the controls in dialog units. It then fills two collections from the engine: `byFile_`
 * holds the path copies in the order they were read, and `byDir_` points at the same copies,
 * stably sorted by directory number. Selection changes, radio-button clicks and Enter in the name
 * line all end in `showEntryHelp`. That method looks up the selected row in whichever collection
 * the checked radio button picks, so the list rows must stay in that collection's order. Each time
 * an entry is shown, its help text is read again from the file.
 */
#include "ide/Numorahelp.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "common/NumoPathString.h"
#include "ide/HelpNameLine.h"

namespace numora {

namespace {

// Program files are bytes; Qt shows them one character per byte, without
// the carriage returns of CR LF line ends.
QString shown(const std::string& text) {
    // Latin-1 turns each byte into exactly one character, so only the carriage returns are lost:
    // "a\r\nb" shows as "a\nb".
    std::string s;
    s.reserve(text.size());
    for (char c : text)
        if (c != '\r') s += c;
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

}  // namespace

Numorahelp::Numorahelp(QalixProgram* engine, QWidget* parent)
    : QDialog(parent),
      engine_(engine),
      combo_(new QWidget(this)),
      listEdit_(new QLineEdit(combo_)),
      list_(new QListWidget(combo_)),
      help_(new QPlainTextEdit(this)),
      exit_(new QPushButton(QStringLiteral("Exit"), this)),
      label_(new QLabel(QStringLiteral("m-files :"), this)),
      name_(new HelpNameLine(this)),
      group_(new QGroupBox(QStringLiteral("Sort by :"), this)),
      buttons_(new QButtonGroup(this)),
      byFileButton_(new QRadioButton(QStringLiteral("File"), this)),
      byDirButton_(new QRadioButton(QStringLiteral("Dir"), this)) {
    setObjectName(QStringLiteral("Numorahelp"));
    setWindowTitle(QStringLiteral("Numora Help"));
    setModal(true);
    // The light grey background of the dialog.
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(grey);
    setAutoFillBackground(true);

    // The controls stand where the dialog's frame puts them, in dialog units
    // of the dialog's font: a quarter of the average character width across,
    // an eighth of the character height down.
    const QFontMetrics fm(font());
    const int cx = fm.averageCharWidth(), cy = fm.height();
    auto place = [cx, cy](QWidget* w, int x, int y, int width, int height) {
        // With an average character width of 8 and a height of 16, `place(exit_, 244, 148, 36,
        // 14)` puts the button at 488,296 with a size of 72x28 pixels.
        w->setGeometry(x * cx / 4, y * cy / 8, width * cx / 4, height * cy / 8);
    };
    // The same units fix the dialog size: 286x168 units is 572x336 pixels with those metrics.
    setFixedSize(286 * cx / 4, 168 * cy / 8);
    place(combo_, 6, 18, 46, 128);
    place(help_, 60, 36, 220, 106);
    place(exit_, 244, 148, 36, 14);
    place(label_, 6, 4, 39, 11);
    place(name_, 6, 148, 166, 14);
    place(group_, 60, 4, 62, 24);
    place(byFileButton_, 64, 14, 28, 12);
    place(byDirButton_, 96, 14, 24, 12);
    // The radio buttons are siblings of the group box, not its children, and lie inside its
    // rectangle; raising them keeps them drawn and clickable above it.
    byFileButton_->raise();
    byDirButton_->raise();

    // A list that is always open under its own edit field.
    auto* column = new QVBoxLayout(combo_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(listEdit_);
    column->addWidget(list_, 1);
    // The read-only field only mirrors the selected row's text, which `showEntryHelp` writes.
    listEdit_->setReadOnly(true);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    help_->setLineWrapMode(QPlainTextEdit::NoWrap);
    help_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Exit is never the default button, so Enter does not press it; `keyPressEvent` handles the
    // rest of Enter.
    exit_->setAutoDefault(false);
    exit_->setDefault(false);

    // The button ids equal the `Order` values, so `order()` can use `checkedId` directly.
    buttons_->addButton(byFileButton_, ByFile);
    buttons_->addButton(byDirButton_, ByDir);
    byFileButton_->setChecked(true);
    list_->setFocus();
    // The lists are filled and shown before the signals are connected; `showOrder` calls
    // `showEntryHelp` itself for the first entry.
    fillLists();
    showFileOrder();

    connect(list_, &QListWidget::currentRowChanged, this, [this] { showEntryHelp(); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { showEntryHelp(); });
    connect(exit_, &QPushButton::clicked, this, [this] { accept(); });
    connect(byFileButton_, &QRadioButton::clicked, this, [this] { showFileOrder(); });
    connect(byDirButton_, &QRadioButton::clicked, this, [this] { showDirOrder(); });
    // The typed text becomes Latin-1 bytes so that it compares byte for byte with the stored
    // paths.
    name_->setEnterHandler([this](const QString& typed) { findByName(typed.toLatin1().toStdString()); });
}

// `byDir_` is emptied without destroying anything, because `byFile_` destroys the same objects;
// destroying through both would delete each copy twice.
Numorahelp::~Numorahelp() {
    byDir_.removeAll();
    byFile_.removeAndDestroyAll();
}

void Numorahelp::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The key is ignored and not passed to `QDialog`, whose Enter handling would press a
        // default button or accept the dialog.
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Any other id, including -1 when no button is checked, counts as file order.
int Numorahelp::order() const { return buttons_->checkedId() == ByDir ? ByDir : ByFile; }

void Numorahelp::fillLists() {
    // Emptied in the same order as in the destructor, for the same reason.
    byDir_.removeAll();
    byFile_.removeAndDestroyAll();
    if (engine_ == nullptr) return;
    // Asking for the count makes the engine scan its search path again; the entries
    // are then read one by one, path and directory number.
    QalixValueRecord rec{};
    char noName[1] = {'\0'};
    // A nonzero answer leaves both lists empty; on success `rec.rows` gives the number of entries
    // to read.
    if (QalixGetValue(engine_, QalixInfoProgramFiles, noName, &rec) != 0) return;
    for (int k = 0; k < rec.rows; ++k) {
        QalixProgramFile file{};
        file.size = sizeof file;
        file.index = k;
        // A failed entry is skipped, so positions in `byFile_` need not equal the engine's
        // indices.
        if (QalixGetValue(engine_, QalixInfoProgramFile, nullptr, &file) != 0) continue;
        // The `unique_ptr` holds the copy until `release` hands it to `byFile_`.
        auto copy = std::make_unique<NumoPathString>(file.path);
        copy->setDirectoryNumber(file.directory);
        byFile_.add(copy.release());
    }
    // Grouped by directory, each group in index order.
    std::vector<NumoPathString*> grouped;
    for (int k = 0; k < byFile_.count(); ++k) grouped.push_back(static_cast<NumoPathString*>(byFile_.at(k)));
    // The stable sort keeps index order among equal directory numbers: directories 2,1,2,1 at
    // positions 0 to 3 come out as positions 1,3,0,2.
    std::stable_sort(grouped.begin(), grouped.end(), [](const NumoPathString* a, const NumoPathString* b) {
        return a->directoryNumber() < b->directoryNumber();
    });
    for (NumoPathString* p : grouped) byDir_.add(p);
}

NumoPathString* Numorahelp::entry(const NumoOrdCollect& list, int k) const {
    return static_cast<NumoPathString*>(list.at(k));
}

void Numorahelp::showFileOrder() { showOrder(byFile_); }
void Numorahelp::showDirOrder() { showOrder(byDir_); }

void Numorahelp::showOrder(const NumoOrdCollect& list) {
    {
        // The blocker stops `clear` and `setCurrentRow` from calling `showEntryHelp` through
        // `currentRowChanged`; it is released at the closing brace, before the single explicit
        // call.
        const QSignalBlocker quiet(list_);
        list_->setUpdatesEnabled(false);
        list_->clear();
        for (int k = 0; k < list.count(); ++k) {
            // Rows show only the base name, while `findByName` matches the file name with its
            // extension.
            const std::string base = baseNameOf(entry(list, k)->str());
            list_->addItem(QString::fromLatin1(base.data(), qsizetype(base.size())));
        }
        list_->setUpdatesEnabled(true);
        if (list_->count() > 0) list_->setCurrentRow(0);
    }
    showEntryHelp();
    list_->setFocus();
}

void Numorahelp::showEntryHelp() {
    const int s = list_->currentRow();
    // An empty list gives row -1, and no entry is looked up.
    const NumoPathString* e = s >= 0 ? entry(current(), s) : nullptr;
    if (e == nullptr) {
        // The name line and the list edit keep whatever they showed before.
        help_->setPlainText(QStringLiteral(" "));
        return;
    }
    listEdit_->setText(list_->item(s)->text());
    const std::string file = fileNameOf(e->str());
    name_->setText(QString::fromLatin1(file.data(), qsizetype(file.size())));
    help_->setPlainText(shown(readHelpComment(e->str())));
}

void Numorahelp::findByName(const std::string& typed) {
    // An empty `t` matches the first entry, because comparing zero characters always gives 0. With
    // no match, the selection stays where it was.
    const std::string t = typed.substr(0, std::min(typed.size(), size_t(HelpNameLine::maxChars)));
    const NumoOrdCollect& list = current();
    for (int k = 0; k < list.count(); ++k) {
        if (fileNameOf(entry(list, k)->str()).compare(0, t.size(), t) == 0) {
            // The blocker keeps the row change from showing the help a second time before the
            // explicit call below.
            const QSignalBlocker quiet(list_);
            list_->setCurrentRow(k);
            break;
        }
    }
    showEntryHelp();
    list_->setFocus();
}

std::string Numorahelp::fileNameOf(const std::string& path) {
    // Both '/' and '\' count as separators.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Numorahelp::baseNameOf(const std::string& path) {
    const std::string file = fileNameOf(path);
    // The name is cut at the first dot, so "a.b.m" gives "a"; a name without a dot is kept whole.
    return file.substr(0, file.find('.'));
}

std::string Numorahelp::readHelpComment(const std::string& path) {
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    // The `Closer` closes the file on every return path.
    std::unique_ptr<std::FILE, Closer> file(std::fopen(path.c_str(), "rb"));
    if (!file) return {};
    // One line up to and including its line feed; a longer line comes in
    // pieces, each handled as a line.
    std::string piece;
    auto next = [&] {
        piece.clear();
        int c;
        // A 1200-byte line comes as pieces of 511, 511 and 178 bytes. Each piece is tested for '%'
        // on its own, so a continuation piece that does not begin with '%' ends the comment.
        while (piece.size() < size_t(linePiece) && (c = std::getc(file.get())) != EOF) {
            piece += char(c);
            if (c == '\n') break;
        }
        return !piece.empty();
    };
    std::string text;
    bool inComment = false;
    while (next()) {
        // Lines before the first '%' line are skipped; the first non-'%' piece after it stops the
        // reading. A '%' after leading blanks does not count.
        if (piece[0] != '%') {
            if (inComment) break;
            continue;
        }
        inComment = true;
        std::replace(piece.begin() + 1, piece.end(), '\t', ' ');
        // The '%' is dropped. Line feeds, and any carriage returns, stay in the text; `shown`
        // removes the carriage returns later.
        text.append(piece, 1, std::string::npos);
    }
    return text;
}

}  // namespace numora
