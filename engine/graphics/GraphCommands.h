#pragma once
// GraphCommands - the graphics commands of one engine and the state they
// share: sixteen graph slots, the mode (Normal, where unheld plots rotate
// through the first slots, or Random Access), the current slot and window, and
// the flags that carry a drawing into the window's picture. A command reads
// its argument cells, changes slot state and draws through the plotting
// library into the slot's window; argument errors go back through the
// engine's error service with fixed texts.

#include <vector>

#include "engine/graphics/CellArg.h"
#include "engine/graphics/GraphSlot.h"

class ArrayArg;
class GraphPalette;
class QalixProgram;
class SymbolEntry;
class GraphWindowService;
struct ModuleApi;
namespace plot {
struct PlotState;
}

class GraphCommands {
public:
    static constexpr int slotCount = 16;

    // palette, when given, is the one the windows draw with (gwinit replaces it).
    GraphCommands(ModuleApi* services, plot::PlotState& plot, GraphWindowService& windows,
                  GraphPalette* palette = nullptr);

    // True for the commands built here; the module answers the others itself.
    static bool handles(int command);
    // Runs a command on argument cells; outCount is the number of result cells passed in
    // outs and comes back as the number filled.
    void dispatch(int command, int* outCount, SymbolEntry** outs, int inCount, SymbolEntry** ins);

    const GraphSlot& slot(int k) const { return slots_[k]; }
    int currentSlot() const { return current_; }
    int rotation() const { return rotation_; }
    // 1 Normal, 0 Random Access.
    int mode() const { return mode_; }

private:
    // The picture commands work on the current window and draw through the slot state.
    friend class PictureCommands;

    using Arg = CellArg;
    struct Group {
        int numeric = 0;
        Arg a, b;
        bool hasSpec = false;
        Arg spec;
    };

    Arg argOf(SymbolEntry* cell) const;
    void raiseArgError(int kind, int number = 0);
    void raiseText(const char* text);
    bool failed() const { return failed_; }

    // Slot state.
    GraphSlot& cur() { return slots_[current_]; }
    void resetSlot();
    int selectTarget();
    void nextPane();
    void setSubplot(int rows, int cols, int pane, GraphSlot& slot);
    void setHold(int flag);
    void setLimits(double x0, double x1, double y0, double y1);
    void growLimits(double x0, double x1, double y0, double y1);
    void beginDrawing(int frameKind);
    void endDrawing();
    void drawFrame(int frameKind);
    void setSeriesColor(int color);
    void setSeriesStyle(int style);
    void parseLineSpec(const Arg& spec);

    // Commands.
    void plotCommand(int command, int inCount, SymbolEntry** ins);
    void plotBody(std::vector<Arg>& args);
    void drawSeries();
    void subplot(int inCount, SymbolEntry** ins);
    void hold(int inCount, SymbolEntry** ins);
    void clear(int inCount, SymbolEntry** ins);
    void axis(int asked, int* outCount, SymbolEntry** outs, int inCount, SymbolEntry** ins);
    void label(int command, int inCount, SymbolEntry** ins);
    void grid(int inCount, SymbolEntry** ins);
    void setGrid(int on);
    void setGridStyle(int on, int code);
    void text(int inCount, SymbolEntry** ins);
    void gwsel(int inCount, SymbolEntry** ins);
    void gwinit(int inCount, SymbolEntry** ins);
    void pinq(int asked, int* outCount, SymbolEntry** outs, int inCount, SymbolEntry** ins);

    // Draws one part of the frame over the window's picture.
    void drawOver(int frameKind);
    // Places a slot from a line [x y w h] in fractions of the parent, moving its window.
    void placeSlot(int k, const ArrayArg& records, int line);
    // Gives a slot a window title and its window the caption.
    void titleSlot(int k, const ArrayArg& titles, int row);
    // A rows x cols real result in the cell: its data, or null (and a message box) when none is made.
    double* makeResult(SymbolEntry* cell, int rows, int cols);
    void raiseTypeError(int argument, const ArrayArg& a);
    void surfaceCommand(int kind, int inCount, SymbolEntry** ins);
    void surcnt(int inCount, SymbolEntry** ins);
    void renderSurface();
    // Contour commands (GraphContour.cpp): kind 3 plain, 4 labelled.
    void contourCommand(int kind, int inCount, SymbolEntry** ins);
    bool readLevels(const Arg& n, const Arg& z);
    void renderContour();

    bool readGroups(const std::vector<Arg>& args, std::vector<Group>* groups);
    bool range(const Arg& a, bool positiveOnly, double* lo, double* hi) const;
    static bool contains(const Arg& text, const char* word);

    ModuleApi* services_;
    QalixProgram* engine_;
    plot::PlotState& plot_;
    GraphWindowService& windows_;
    GraphPalette* palette_;
    GraphSlot slots_[slotCount];
    int keepContent_ = 0;
    int axisFixed_ = 0;
    int rotation_ = 8;
    int current_ = 7;
    int mode_ = 1;  // 1 Normal, 0 Random Access
    int surcntStyle_ = 0;
    int levelColorCount_ = 12;
    // The heights of the last surface as the plotting library reads them, and its work
    // matrix; kept so the library's view never points at freed storage.
    std::vector<double> surfaceHeights_;
    std::vector<int> surfaceWork_;
    int32_t window_ = 0;
    bool failed_ = false;
};
