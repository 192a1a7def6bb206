// What the main window takes from the engine host: a variable the engine recomputed is
// read back by the window that shows it (not while the named windows evaluate again), and
// the status line's message.
#include <QStatusBar>

#include <algorithm>
#include <cstring>

#include "waveform/WaveErrors.h"
#include "waveform/WaveUtilities.h"
#include "waveform/views/WaveAppView.h"
#include "waveform/views/WaveTransforms.h"
#include "waveform/views/WaveWindows.h"
#include "waveform/views/WaveEditView.h"
#include "waveform/views/WaveZoomView.h"

void WaveAppView::onEngineVariableChanged(const std::string& name) {
    if (refreshSuppressed_) return;
    if (WaveEditView* v = windows_->findViewByName(name)) {
        v->fetchFromEngine();
        v->redraw();
        // The zoom window shares the list the view held before.
        if (zoomView_ != nullptr && zoomView_->followed() == v) v->followZoom();
    }
}

void WaveAppView::refreshNamedViews(const std::string& names, const std::vector<const Waveform*>& unsourced) {
    refreshSuppressed_ = true;
    std::vector<WaveEditView*> named;
    std::size_t start = 0;
    while (start <= names.size()) {
        std::size_t end = names.find(',', start);
        if (end == std::string::npos) end = names.size();
        std::string name = names.substr(start, end - start);
        trimText(name);
        WaveEditView* v = name.empty() ? nullptr : windows_->findViewByName(name);
        if (v != nullptr && v->holdsWaveform() && std::find(named.begin(), named.end(), v) == named.end() &&
            std::find(unsourced.begin(), unsourced.end(), v->waveform()) == unsourced.end())
            named.push_back(v);
        start = end + 1;
    }
    // What could not be evaluated keeps the samples the document holds; one message says so.
    std::vector<std::string> failures;
    const auto failed = [&failures](WaveEditView* v, std::string why) {
        // A waveform the document dropped meanwhile is no longer the user's concern.
        if (!v->holdsWaveform()) return;
        why.erase(std::remove(why.begin(), why.end(), '\r'), why.end());
        std::replace(why.begin(), why.end(), '\n', ' ');
        while (!why.empty() && why.back() == ' ') why.pop_back();
        failures.push_back(v->waveform()->name() + " = " + v->waveform()->expression() + "  (" + why + ")");
    };
    // Time waveforms first: the transforms read them. Their own families are refreshed
    // below, not dropped as stale.
    std::vector<WaveEditView*> evaluated;
    for (WaveEditView* v : named)
        if (v->holdsWaveform() && v->waveform()->kind == Waveform::TimeSignal) {
            std::string why;
            if (v->evaluate(true, &why))
                evaluated.push_back(v);
            else
                failed(v, why);
        }
    transforms_->refreshFamilies(named, evaluated,
                                 [&failed](WaveEditView* v, const std::string& why) { failed(v, why); });
    refreshSuppressed_ = false;
    if (failures.empty()) return;
    std::string text = failures.size() == 1 ? "This expression could not be evaluated; its window keeps"
                                            : "These expressions could not be evaluated; their windows keep";
    text += " the samples saved with the document:";
    for (const std::string& f : failures) text += "\n" + f;
    showError(text);
}

QString WaveAppView::statusText() const { return statusBar()->currentMessage(); }
