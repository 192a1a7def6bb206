// Placeholder bodies, replaced by the debugger.
#include "ide/QalixView.h"

namespace numora {

bool QalixView::runProgram(int item) {
    if (item != 0)
        runProgramText();
    else
        runInteractive();
    return true;
}
bool QalixView::abortProgram(int) {
    abort();
    return true;
}
bool QalixView::animate(int) { return true; }
bool QalixView::stepOver(int) { return true; }
bool QalixView::traceInto(int) { return true; }
bool QalixView::breakProgram(int) { return true; }
bool QalixView::continueProgram(int) { return true; }
bool QalixView::setBreakpoint(int) { return true; }
bool QalixView::resetBreakpoint(int) { return true; }
bool QalixView::toggleBreakpoints(int) { return true; }
bool QalixView::toggleDebugger(int) { return true; }
bool QalixView::saveSetup(int) { return true; }
bool QalixView::loadSetup(int) { return false; }
void QalixView::showStackWindow() {}
void QalixView::showBreakpointsWindow() {}
void QalixView::showVariablesWindow() {}
bool QalixView::isBreakpoint(int) const { return false; }
void QalixView::requestInspection() {}

}  // namespace numora
