#pragma once
// One sampled signal of the waveform editor: its samples, the part a view shows, the
// screen points the views draw (in a logical drawing area of 700 x 500 units, y down),
// the selection and cursor, its name (also the name of the engine variable that holds
// it), its equation, its kind (time signal or a spectrum component) and a few display
// values that are only carried through copies and files. It converts between sample
// indices and values and the drawing area, and writes itself into the waveform files as
// one fixed record (WaveformRecord.cpp).
//
// The sample list is held by reference count: the zoom window shows another waveform's
// list without copying it, and a list replaced or deleted by its waveform stays alive
// for as long as another holder still draws it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "waveform/DataPointList.h"
#include "waveform/ScreenPointArray.h"

class ArchiveReader;
class ArchiveWriter;

class Waveform {
public:
    static constexpr int W = 700;
    static constexpr int H = 500;
    static constexpr std::size_t maxNameLength = 32;

    enum Kind : std::int32_t { TimeSignal = 0, RealPart = 1, ImaginaryPart = 2, Amplitude = 3, Phase = 4 };

    struct Limits {
        std::int32_t first = 0;
        std::int32_t last = 2047;
        double lower = -1.0;
        double upper = 1.0;
    };
    struct ViewRange {
        std::int32_t first, last;
        double top, bottom;
    };
    struct Rect {
        std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    };
    struct SelectionInfo {
        std::int32_t length;
        double extent, rate;
        // Two values far apart may differ by more than any double: this one is wider.
        long double amplitude;
    };

    Waveform();
    Waveform(const Waveform& other);
    Waveform& operator=(const Waveform&) = delete;
    ~Waveform();

    // Copies selection, view, limits, scale, rectangle, flags, name and kind, then the
    // other's visible samples (viewFirstIndex ... viewLastIndex) only.
    void assignFrom(const Waveform& other);
    // A whole copy: the same, but with every sample and the source range kept, so a
    // snapshot of a zoomed waveform loses nothing.
    void assignWhole(const Waveform& other);

    // Samples.
    DataPointList* samples() { return samples_.get(); }
    const DataPointList* samples() const { return samples_.get(); }
    const std::shared_ptr<DataPointList>& sharedSamples() const { return samples_; }
    int sampleCount() const { return samples_ ? samples_->count() : 0; }
    // Copies (or, with adopt, takes) list[first ... last]; indices outside the list give
    // zeros. Answers true when the list itself was taken (the waveform then owns it).
    bool setSamples(DataPointList* list, int first, int last, bool adopt);
    // Shares another holder's list without copying it (the zoom window's view of a
    // waveform) and computes this waveform's own screen points; null empties it.
    bool shareSamples(std::shared_ptr<DataPointList> list, int first, int last);
    // Lets go of the list; other holders keep it.
    void detachSamples();
    void resetSamples();
    void insertSamples(const DataPointList& source, int first, int last, int after);
    void deleteSamples(int first, int last);
    bool sampleBounds(double& lower, double& upper) const;

    // View, limits, scale.
    void setViewRange(std::int32_t first, std::int32_t last, double top, double bottom);
    ViewRange viewRange() const { return {viewFirstIndex_, viewLastIndex_, viewTopValue_, viewBottomValue_}; }
    void zoomTo(std::int32_t first, std::int32_t last, double top, double bottom);
    void setScreenLimits(std::int32_t first, std::int32_t last, double lower, double upper);
    Limits screenLimits() const { return limits_; }
    void setAmplitudeScale(double v) { amplitudeScale_ = v; }
    double amplitudeScale() const { return amplitudeScale_; }
    void setClientRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) { clientRect_ = {l, t, r, b}; }
    Rect clientRect() const { return clientRect_; }
    double pixelsPerSample() const { return pixelsPerSample_; }
    double pixelsPerValue() const { return pixelsPerValue_; }
    double samplesPerPixel() const { return samplesPerPixel_; }
    double valuesPerPixel() const { return valuesPerPixel_; }
    double indexSpan() const { return indexSpan_; }
    double valueSpan() const { return valueSpan_; }

    // Coordinates.
    std::int32_t indexToX(std::int32_t index) const;
    std::int32_t valueToY(double value) const;
    std::int32_t xToIndex(std::int32_t x) const;
    double yToValue(std::int32_t y) const;
    // The trace index of the screen point in column offset.
    std::int32_t traceIndexOf(std::int32_t offset) const;
    bool screenPoint(int traceIndex, std::int32_t& x, std::int32_t& y) const;
    int screenPointCount() const { return points_ ? points_->usedCount() : 0; }
    ScreenPointArray* screenPoints() { return points_.get(); }
    const ScreenPointArray* screenPoints() const { return points_.get(); }
    bool traceRect(int trace1, int trace2, std::int32_t top, std::int32_t bottom, Rect& out) const;
    void computeScreenPoints();
    void computeFlatPoints();
    // The points anew from the samples and the view, when the view shows anything. A
    // reader keeps a file's points as read (an unchanged file is written back byte for
    // byte); a window showing them has them computed through this first.
    void refreshScreenPoints();
    void drawPointLine(std::int32_t x1, std::int32_t x2, std::int32_t y1, std::int32_t y2);

    // Selection and cursor.
    void setSelection(std::int32_t start, std::int32_t end, std::int32_t y1, std::int32_t y2);
    void selection(std::int32_t& start, std::int32_t& end, std::int32_t& y1, std::int32_t& y2) const;
    void selectRange(std::int32_t start, std::int32_t end, std::int32_t y1, std::int32_t y2);
    // After the screen points changed with the extent: the cursor and the selection are
    // held on the points there are now, and the selected samples follow the points.
    void holdSelectionOnPoints();
    void setSelectionSamples(std::int32_t first, std::int32_t last, double v1, double v2);
    void selectionSamples(std::int32_t& first, std::int32_t& last, double& v1, double& v2) const;
    void moveSelectionEdge(std::int32_t dx, std::int32_t dy, std::int32_t x, std::int32_t y, std::int32_t& left,
                           std::int32_t& right, std::int32_t& top, std::int32_t& bottom) const;
    void setCursorIndex(std::int32_t v) { cursorIndex_ = v; }
    void setCursorY(std::int32_t v) { cursorY_ = v; }
    std::int32_t cursorIndex() const { return cursorIndex_; }
    std::int32_t cursorY() const { return cursorY_; }
    SelectionInfo selectionInfo() const;
    void xReadout(int traceIndex, double& value, std::int32_t& sampleIndex) const;
    double valueReadout(std::int32_t y) const;
    std::int32_t sourceFirstIndex() const { return sourceFirstIndex_; }
    std::int32_t sourceLastIndex() const { return sourceLastIndex_; }

    // Scroll positions (0 ... 20000). On the value axis a view of the values top ...
    // bottom keeps its height as it moves; where a span overflows a double, its positions
    // are worked out in halves.
    std::int32_t scrollToFirstIndex(std::int32_t position, double span) const;
    std::int32_t firstIndexToScroll(double offset, double span) const;
    // The position of the view top ... bottom moved so that its top lies at value.
    std::int32_t valueToScroll(double value, double top, double bottom) const;
    // The view top ... bottom moved to position, held within the limits.
    void scrollValues(std::int32_t position, double& top, double& bottom) const;

    // Name, equation, flags.
    void setName(std::string_view text);
    const std::string& name() const { return name_; }
    bool nameEquals(std::string_view text) const;
    int compareNames(const Waveform* other) const;
    void setExpression(std::string_view text) {
        expression_ = std::string(text);
        hasExpressionText_ = true;
    }
    const std::string& expression() const { return expression_; }
    // Whether the waveform holds an equation text at all (the file keeps "none" apart from
    // an empty text); clearExpression goes back to none.
    bool hasExpressionText() const { return hasExpressionText_; }
    void clearExpression() {
        expression_.clear();
        hasExpressionText_ = false;
    }
    // Where the equation text came from: typed by the user or built by the editor, read
    // from a file (outside input: checked before it runs, see EquationCheck), or read from
    // a file and allowed by the user. It goes with the text, which copies do not take.
    enum class EquationOrigin : std::uint8_t { Typed, File, Allowed };
    EquationOrigin equationOrigin() const { return equationOrigin_; }
    void setEquationOrigin(EquationOrigin origin) { equationOrigin_ = origin; }
    void setHasEquation(bool v) { hasEquation_ = v ? 1 : 0; }
    bool hasEquation() const { return hasEquation_ != 0; }
    void setZoomed(bool v) { zoomed_ = v ? 1 : 0; }
    bool zoomed() const { return zoomed_ != 0; }
    bool setChanged(bool flag, bool correct);
    bool changed() const { return changed_ != 0; }
    // The frequency step of one sample of a spectrum (MHz) from the time step (s).
    double setSampleTime(double timeInterval);
    double sampleRate() const { return sampleRate_; }
    bool isPowerOfTwo() const { return isPowerOfTwo_ != 0; }
    bool isSame(const Waveform* other) const { return other == this; }

    // Drawing into the samples.
    void applyDrawnPoints(int from, int to);
    void placeScaled(const Waveform* source, const Rect& rect);
    void placeScaledRange(const Waveform* source, std::int32_t i1, std::int32_t i2, double top, double bottom,
                          std::int32_t outerLeft, std::int32_t outerRight);

    // Archive record, version 3 written; version 3 or 2 read by the reader's version.
    void putTo(ArchiveWriter& out);
    bool getFrom(ArchiveReader& in);
    // What reading a record does to the settings (their block amplitude becomes this
    // waveform's amplitude scale); readers call it once the whole file has been read, so
    // a damaged file changes nothing.
    void applyReadAmplitude() const;

    // Read and set directly by their users.
    std::uint8_t autoUpdate = 0;
    std::uint8_t keepLength = 1;
    std::uint8_t autoScale = 1;
    std::uint8_t spareFlag = 0;
    std::int32_t kind = TimeSignal;
    std::int32_t displayCodes[6] = {1, 2, 3, 1, 2, 3};
    std::uint8_t displayFlags[3] = {1, 0, 1};
    double displayValues[5] = {0.0, 1.0, 2.0, 3.0, 4.0};
    double displayValue6 = 5.0;

private:
    void dropSamples();
    void makeEmpty();
    void refreshPowerOfTwo();
    void refreshAfterNewSamples(int first, int last);
    bool viewValid() const;
    void computePoints(bool flat);
    void linearFill(std::int32_t a, std::int32_t b);
    double xExtent(std::int32_t n) const;
    void updateSelection();
    void copyCommon(const Waveform& other);

    std::shared_ptr<DataPointList> samples_;
    std::unique_ptr<ScreenPointArray> points_;
    std::int32_t viewFirstIndex_ = 1, viewLastIndex_ = 0;
    double viewTopValue_ = 1.0, viewBottomValue_ = 0.0;
    std::int32_t selectionIndex_[2] = {0, 0};
    std::int32_t selectionY_[2] = {0, 0};
    std::int32_t selectionFirst_ = 0, selectionLast_ = 0;
    double selectionValue_[2] = {0.0, 0.0};
    std::int32_t sourceFirstIndex_ = 0, sourceLastIndex_ = 0;
    std::int32_t cursorIndex_ = 0, cursorY_ = 0;
    Limits limits_;
    double amplitudeScale_ = 1.0;
    double pixelsPerSample_ = -1.0, pixelsPerValue_ = -1.0, samplesPerPixel_ = -1.0, valuesPerPixel_ = -1.0;
    double indexSpan_ = 0.0, valueSpan_ = 0.0;
    Rect clientRect_;
    std::string expression_;
    bool hasExpressionText_ = false;
    EquationOrigin equationOrigin_ = EquationOrigin::Typed;
    std::uint8_t hasEquation_ = 0;
    std::string name_;
    std::uint8_t zoomed_ = 0;
    std::uint8_t changed_ = 0;
    double sampleRate_ = 0.0;
    std::uint8_t isPowerOfTwo_ = 0;
};
