// What the main window takes from the engine host: a variable the engine recomputed is
// read back by the window that shows it (not while the named windows evaluate again), and
// the status line's message.
#include <QStatusBar>

#include <cstring>

#include "waveform/WaveUtilities.h"
#include "waveform/views/WaveAppView.h"
#include "waveform/views/WaveEditView.h"

void WaveAppView::onEngineVariableChanged(const std::string& name) {
    if (refreshSuppressed_) return;
    if (WaveEditView* v = findViewByName(name)) {
        v->fetchFromEngine();
        v->redraw();
    }
}

void WaveAppView::refreshNamedViews(const std::string& names) {
    refreshSuppressed_ = true;
    std::size_t start = 0;
    while (start <= names.size()) {
        std::size_t end = names.find(',', start);
        if (end == std::string::npos) end = names.size();
        std::string name = names.substr(start, end - start);
        trimText(name);
        if (!name.empty())
            if (WaveEditView* v = findViewByName(name)) v->evaluate(false);
        start = end + 1;
    }
    refreshSuppressed_ = false;
}

QString WaveAppView::statusText() const { return statusBar()->currentMessage(); }
