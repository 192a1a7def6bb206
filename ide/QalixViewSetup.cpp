// The layout file numora.cfg in the working directory: display settings, the
// placements of the main window and its children, the bars and the
// breakpoint list. Only "Save setup" writes it; start-up reads it silently.
// The file is decoded whole before anything is applied, so a damaged file
// leaves the layout as it was.
#include <QAction>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>

#include "common/desktop/OutputWindow.h"
#include "ide/BPWindow.h"
#include "ide/QalixView.h"
#include "ide/SetupFile.h"
#include "platform/views/VMessageBox.h"

namespace numora {
namespace {

constexpr char fileName[] = "numora.cfg";

SetupFile::WindowRecord recordOf(const QMdiSubWindow* frame) {
    SetupFile::WindowRecord r;
    if (frame == nullptr) return r;
    // Kept within what the reader accepts, so a saved file always reads back.
    const std::int32_t c = SetupFile::maxCoordinate;
    const QRect g = frame->geometry();
    r.x = std::clamp(g.x(), -c, c);
    r.y = std::clamp(g.y(), -c, c);
    r.width = std::clamp(g.width(), 0, c);
    r.height = std::clamp(g.height(), 0, c);
    r.visible = frame->isHidden() ? 0 : 1;
    r.minimized = frame->isMinimized() ? 1 : 0;
    r.maximized = frame->isMaximized() ? 1 : 0;
    return r;
}

void applyRecord(QMdiSubWindow* frame, const SetupFile::WindowRecord& r) {
    if (frame == nullptr) return;
    // The file's placement replaces the built-in fractions the frame would apply when first shown.
    frame->setProperty("frameFractions", QVariant());
    if (frame->isMinimized() || frame->isMaximized()) frame->showNormal();
    frame->setGeometry(r.x, r.y, r.width, r.height);
    if (r.visible != 0) {
        frame->show();
        frame->update();
    } else {
        frame->hide();
    }
    if (r.minimized != 0) frame->showMinimized();
    if (r.maximized != 0) frame->showMaximized();
}

// The menu item labelled label ("&" marks and the shortcut after a tab aside).
QAction* itemLabelled(QObject* root, const QString& label) {
    for (QAction* a : root->findChildren<QAction*>()) {
        QString t = a->text();
        t = t.left(t.indexOf(QLatin1Char('\t')) < 0 ? t.size() : t.indexOf(QLatin1Char('\t')));
        t.remove(QLatin1Char('&'));
        if (t == label && a->isCheckable()) return a;
    }
    return nullptr;
}

}  // namespace

bool QalixView::loadSetup(int report) {
    SetupFile f;
    const char* refusal = nullptr;
    switch (SetupFile::read(fileName, f)) {
    case SetupFile::Status::Ok: break;
    case SetupFile::Status::Missing: refusal = "Configuration file not found !"; break;
    case SetupFile::Status::BadHeader: refusal = "Invalid configuration file !"; break;
    case SetupFile::Status::BadVersion: refusal = "Configuration file version mismatch!"; break;
    case SetupFile::Status::Damaged: refusal = "Invalid configuration file !"; break;
    }
    if (refusal != nullptr) {
        if (report != 0) VMessageBox::showError(this, "Numora", refusal);
        return false;
    }

    onHostCommand(f.displayMode, this, 0, 0, 0);
    onHostCommand(f.compact != 0 ? 9 : 10, this, 0, 0, 0);
    format_.digits = f.digits;
    format_.precision = f.precision;

    move(f.mainX, f.mainY);
    resize(f.mainWidth, f.mainHeight);
    update();
    applyRecord(programFrame_, f.program);
    applyRecord(interactiveFrame_, f.interactive);
    applyRecord(qobject_cast<QMdiSubWindow*>(output_->parentWidget()), f.output);

    toolBarShown_ = f.toolBar != 0;
    if (QAction* item = itemLabelled(this, QStringLiteral("Tool bar"))) item->setChecked(toolBarShown_);
    if (auto* bar = findChild<QToolBar*>()) bar->setVisible(toolBarShown_);
    if (QAction* item = itemLabelled(this, QStringLiteral("Status"))) item->setChecked(f.status != 0);
    statusBar()->setVisible(f.status != 0);

    applyRecord(stackFrame_, f.stack);
    debug_.stackShown = f.stack.visible != 0;
    if (debug_.stackShown) refreshStackWindow();

    applyRecord(breakpointsFrame_, f.breakpoints);
    debug_.breakpointsShown = f.breakpoints.visible != 0;
    breakpoints_->readArchive(f);

    applyRecord(variablesFrame_, f.variables);
    debug_.variablesShown = variablesFrame_ != nullptr && f.variables.visible != 0;
    return true;
}

bool QalixView::saveSetup(int) {
    SetupFile f;
    // Display modes past the Format items' range format as the general one, which the file can hold.
    f.displayMode = format_.mode >= 0 && format_.mode <= SetupFile::maxDisplayMode ? format_.mode : 0;
    f.compact = format_.compact ? 1 : 0;
    f.digits = std::clamp(format_.digits, 1, int(SetupFile::maxDigits));
    f.precision = format_.precision;
    const std::int32_t c = SetupFile::maxCoordinate;
    f.mainX = std::clamp(pos().x(), -c, c);
    f.mainY = std::clamp(pos().y(), -c, c);
    f.mainWidth = std::clamp(width(), 0, c);
    f.mainHeight = std::clamp(height(), 0, c);
    f.program = recordOf(programFrame_);
    f.interactive = recordOf(interactiveFrame_);
    f.output = recordOf(qobject_cast<QMdiSubWindow*>(output_->parentWidget()));
    const auto* bar = findChild<QToolBar*>();
    f.toolBar = (bar != nullptr ? !bar->isHidden() : toolBarShown_) ? 1 : 0;
    f.status = statusBar()->isHidden() ? 0 : 1;
    f.stack = recordOf(stackFrame_);
    f.breakpoints = recordOf(breakpointsFrame_);
    breakpoints_->writeArchive(f);
    f.variables = recordOf(variablesFrame_);
    if (!f.write(fileName)) VMessageBox::showError(this, "Numora", "Could not save configuration file !");
    return true;
}

}  // namespace numora
