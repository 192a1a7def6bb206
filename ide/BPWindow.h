#pragma once
// BPWindow - the IDE's "Breakpoints" window and the debugger's breakpoint
// store. Entries are texts "<file> at line <n>", kept in the order they were
// added (the order the layout file saves them in) and shown in a sorted list;
// texts are compared without regard to ASCII letter case, so one file written
// two ways is one breakpoint. Selecting an entry offers to remove it,
// double-clicking it shows its line in the Program window. Closing only
// hides the window.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QWidget>

class QListWidget;

namespace numora {

class SetupFile;

class BPWindow : public QWidget {
public:
    explicit BPWindow(QWidget* parent = nullptr);

    static std::string entryText(const std::string& file, int line);

    // Appends an entry; the menus offer it only where there is none.
    void addBreakpoint(const std::string& file, int line);
    // Whether the entry exists; with show, a match shows the window and selects the entry.
    bool isBreakpoint(const std::string& file, int line, bool show);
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

    // Double-click: show file at line in the Program window.
    void setShowLineHandler(std::function<void(const std::string& file, int line)> f) { showLine_ = std::move(f); }
    // The window took the focus.
    void setActivationHandler(std::function<void()> f) { activated_ = std::move(f); }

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
    std::function<void(const std::string&, int)> showLine_;
    std::function<void()> activated_;
};

}  // namespace numora
