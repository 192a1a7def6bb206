// Placeholder bodies, replaced by the commands.
#include "ide/QalixView.h"

namespace numora {

bool QalixView::newProgram(int) { return true; }
bool QalixView::openFile(int) { return true; }
bool QalixView::saveFile(int) { return true; }
bool QalixView::saveFileAs(int) { return true; }
bool QalixView::exitApp(int) { return true; }
bool QalixView::clearSelection(int) { return true; }
bool QalixView::selectAll(int) { return true; }
bool QalixView::undo(int) { return true; }
bool QalixView::cut(int) { return true; }
bool QalixView::copy(int) { return true; }
bool QalixView::paste(int) { return true; }
bool QalixView::deleteSelection(int) { return true; }
bool QalixView::find(int) { return true; }
bool QalixView::findNext(int) { return true; }
bool QalixView::replaceAll(int) { return true; }
bool QalixView::gotoLine(int) { return true; }
bool QalixView::resetProgram(int) { return true; }
bool QalixView::compileProgram(int) { return true; }
bool QalixView::setSearchPath(int) { return true; }
bool QalixView::formatCommand(int) { return true; }
bool QalixView::cascade(int) { return true; }
bool QalixView::tile(int) { return true; }
bool QalixView::arrange(int) { return true; }
bool QalixView::toggleWindow(int) { return true; }
bool QalixView::showHelp(int) { return true; }
bool QalixView::about(int) { return true; }
bool QalixView::showMemory(int) { return true; }
bool QalixView::askSaveChanges(bool) { return false; }
bool QalixView::canUndo() { return false; }
void QalixView::showAbout(int) {}
void QalixView::runCommandText(const std::string&) {}
void QalixView::restoreFocus() {}

}  // namespace numora
