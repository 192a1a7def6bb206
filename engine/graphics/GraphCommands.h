#pragma once
// GraphCommands - the graphics commands of one engine and the state they
// share: sixteen graph slots, the mode (Normal, where unheld plots rotate
// through the first slots, or Random Access), the current slot and window, and
// the flags that carry a drawing into the window's picture. A command reads
// its argument cells, changes slot state and draws through the plotting
// library into the slot's window; argument errors go back through the
// engine's error service with fixed texts. The commands, their handlers and
// their argument limits are the rows of GraphicsCommands.def, which declares
// the handler methods here and makes the dispatch table.

#include <vector>

#include "engine/graphics/CellArg.h"
#include "engine/graphics/GraphSlot.h"

class ArrayArg;
class CommandCells;
class EigenCommands;
class GraphPalette;
class PictureCommands;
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
    // The commands of the list, numbered 0 to commandCount - 1.
    static constexpr int commandCount = 0
#define GRAPHICS_COMMAND(...) +1
#include "engine/graphics/GraphicsCommands.def"
        ;
    // Each command's number by its word: cmdPlot, cmdAxis, ...
    enum Command {
#define GRAPHICS_COMMAND(number, word, ...) cmd##word = number,
#include "engine/graphics/GraphicsCommands.def"
    };
    // The language names in command order ("" for a command only an opcode reaches),
    // null-terminated: the module's name table.
    static const char* const names[commandCount + 1];

    // palette, when given, is the one the windows draw with (gwinit replaces it).
    GraphCommands(ModuleApi* services, plot::PlotState& plot, GraphWindowService& windows,
                  GraphPalette* palette = nullptr);

    // Runs a command on argument cells; outCount is the number of results the caller asked
    // for (0 for a statement, whose first result cell outs still holds) and comes back as
    // the number filled. A number outside the list does nothing.
    void dispatch(int command, int* outCount, SymbolEntry** outs, int inCount, SymbolEntry** ins);

    const GraphSlot& slot(int k) const { return slots_[k]; }
    int currentSlot() const { return current_; }
    int rotation() const { return rotation_; }
    // 1 Normal, 0 Random Access.
    int mode() const { return mode_; }

private:
    // The picture commands work on the current window and draw through the slot state.
    friend class PictureCommands;

    // A row of the dispatch table, made from the command list.
    using Handler = void (GraphCommands::*)(CommandCells& cells, int argument, int inCount, SymbolEntry** ins);
    struct Row {
        Handler handler;
        int argument;
        int fewestInputs;
        int mostInputs;
        int mostResults;
    };
    struct Handlers;
    static const Row rows_[commandCount];

    // The handlers of the list: GraphCommands methods, and the picture and eigen-structure
    // commands' methods called on their class made for the call.
#define GRAPHICS_METHOD(handler) void handler(CommandCells& cells, int argument, int inCount, SymbolEntry** ins);
#include "engine/graphics/GraphicsCommands.def"
    template <void (PictureCommands::*command)(int, SymbolEntry**)>
    void picture(CommandCells& cells, int argument, int inCount, SymbolEntry** ins);
    template <void (EigenCommands::*command)(int, SymbolEntry**)>
    void eigen(CommandCells& cells, int argument, int inCount, SymbolEntry** ins);
    // False (and the list's error raised) for an input count outside fewest to most.
    bool inputsWithin(int fewest, int most, int inCount);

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
    const GraphSlot& cur() const { return slots_[current_]; }
    void resetSlot();
    int selectTarget();
    void nextPane();
    void setSubplot(int rows, int cols, int pane, GraphSlot& slot);
    void setHold(int flag);
    void setLimits(double x0, double x1, double y0, double y1);
    void growLimits(double x0, double x1, double y0, double y1);
    // Whether the next drawing adds to the axes the current slot's window shows.
    bool addsToAxes() const;
    void beginDrawing(int frameKind);
    void endDrawing();
    void drawFrame(int frameKind);
    void setSeriesColor(int color);
    void setSeriesStyle(int style);
    void parseLineSpec(const Arg& spec);

    // What the commands share.
    void plotBody(std::vector<Arg>& args);
    void drawSeries();
    void setGrid(int on);
    void setGridStyle(int on, int code);

    // Draws one part of the frame over the window's picture.
    void drawOver(int frameKind);
    // Places a slot from a line [x y w h] in fractions of the parent, moving its window.
    void placeSlot(int k, const ArrayArg& records, int line);
    // Gives a slot a window title and its window the caption.
    void titleSlot(int k, const ArrayArg& titles, int row);
    void raiseTypeError(int argument, const ArrayArg& a);
    void renderSurface();
    double meshLabelSize(const GraphSlot::Pane& p) const;
    // Tick labels of a 2-D plot are this share of the pane's larger extent (percent units) tall, in page units.
    static constexpr double tickLabelShare = 0.0035;
    // Contour levels and drawing (GraphContour.cpp).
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
