#pragma once
// WaveTransforms - the waveform editor's D&SP commands: the companion windows of a time
// waveform (real and imaginary part, amplitude and phase) computed by the engine's
// transform scripts, the switching between the windows of one waveform, which share one
// place, and the two operations that apply a new block size or block amplitude to every
// window. It works on the document's windows (WaveWindows) and tells of changes to the
// commands' states through a signal; it knows nothing of the main window.

#include <QObject>

#include <functional>
#include <string>
#include <vector>

class ViewSet;
class WaveEditView;
class WaveModel;
class WaveWindows;

namespace numora {
class CommandActions;
}  // namespace numora

class WaveTransforms : public QObject {
    Q_OBJECT

public:
    WaveTransforms(WaveModel& model, WaveWindows& windows, QObject* parent = nullptr);

    // The actions whose tool-bar time button the button's command reads (made after this
    // object).
    void setActions(const numora::CommandActions* actions) { actions_ = actions; }

    // Computes the pair by the command text over count samples: each window takes its half
    // of the result, which the engine then holds under the window's name. failure, when
    // given, receives the engine's error instead of an error box.
    bool refreshPairView(WaveEditView* first, WaveEditView* second, const std::string& text, int count,
                         std::string* failure = nullptr);
    // After Open: the transform pairs of the named windows, computed again from what the
    // engine now holds; failed(view, engine's text) for each that fails.
    void refreshFamilies(const std::vector<WaveEditView*>& named, const std::vector<WaveEditView*>& evaluated,
                         const std::function<void(WaveEditView*, const std::string&)>& failed);
    void refreshTransforms();
    // A new block amplitude and sample rate, and a new block size (mode: how, or null;
    // the engine holds each resized waveform), for every window.
    void applyAmplitude(int);
    // Every window's samples lie the block's sample time apart (a transform window's bins
    // 1 / (n * sample time)); the readouts follow.
    void applySampleTime();
    bool resizeWaveformViews(const int* mode);

public slots:
    // D&SP: the transform windows of the active waveform.
    bool showTimeView();
    bool showRealImagViews(bool real);
    bool showAmplitudePhaseViews(bool amplitude);
    // The tool bar's time button: pressed (a time window is active) it shows the
    // amplitude, else the time window.
    bool showTimeOrAmplitude();

signals:
    // What the commands' states follow changed.
    void statesChanged();
    // Whether the expression entry applies to the window now active (a time window).
    void expressionApplies(bool on);

private:
    WaveEditView* makeFamilyView(ViewSet* set, int slot, WaveEditView* time);
    bool showPair(bool realPair, bool first);

    WaveModel& model_;
    WaveWindows& windows_;
    const numora::CommandActions* actions_ = nullptr;
};
