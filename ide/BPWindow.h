#pragma once
// BPWindow - the IDE's "Breakpoints" window and the debugger's breakpoint
// store. Entries are texts "<file> at line <n>", kept in the order they were
// added (the order the layout file saves them in) and shown in a sorted list;
// texts are compared without regard to ASCII letter case, so one file written
// two ways is one breakpoint. Selecting an entry offers to remove it,
// double-clicking it asks for its line to be shown in the Program window.
// The window tells of changes to the list and of taking the focus through
// signals. Closing only hides the window.

#include <cstdint>
#include <string>
#include <vector>

#include <QWidget>

class QListWidget;

namespace numora {

class SetupFile;

class BPWindow : public QWidget {
    Q_OBJECT

public:
    explicit BPWindow(QWidget* parent = nullptr);

    static std::string entryText(const std::string& file, int line);

    // Appends an entry; the menus offer it only where there is none.
    void addBreakpoint(const std::string& file, int line);
    // Whether the entry exists; with select, a match is selected in the list (the
    // debugger shows the window at a hit, behind the window in use).
    bool isBreakpoint(const std::string& file, int line, bool select);
    bool hasBreakpoint(const std::string& file, int line) const { return find(entryText(file, line)) >= 0; }
    // Removes the first matching entry, if any.
    void removeBreakpoint(const std::string& file, int line);
    // Fills the list from the entries.
    void refreshList();

    // The entries go into the layout file's list, or come back from it.
    void writeArchive(SetupFile& file) const;
    void readArchive(const SetupFile& file);

    const std::vector<std::string>& entries() const { return entries_; }
    std::int32_t slotCount() const { return slots_; }
    QListWidget* listBox() const { return list_; }

signals:
    // Double-click: show file at line in the Program window.
    void showLineRequested(const std::string& file, int line);
    // The window took the focus.
    void activated();
    // An entry was added or removed, or the list came from the layout file.
    void breakpointsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void selectionChanged();
    void doubleClicked();
    // Index of the first entry equal to text without regard to case; -1 when none.
    int find(const std::string& text) const;
    void removeAt(int index);

    QListWidget* list_;
    std::vector<std::string> entries_;
    std::int32_t slots_;
};

}  // namespace numora
