#include "engine/graphics/PictureCommands.h"

#include <cctype>
#include <cmath>

#include "engine/graphics/CommandCells.h"
#include "engine/graphics/GraphCommands.h"
#include "engine/graphics/GraphWindowService.h"
#include "engine/graphics/plot/Plot2D.h"
#include "platform/system/PathText.h"

namespace {

// Characters of a mode text the commands read; a file name is read as long as a path may be.
constexpr int nameLimit = 89;
constexpr int pathLimit = int(numora::pathTextLimit);
// Plot kind of a window that shows played pictures, and the frame kind that draws nothing.
constexpr int kindPictures = 5;
constexpr int frameNone = 6;

}  // namespace

std::string PictureCommands::fileName(const std::string& text) {
    size_t first = 0;
    while (first < text.size() && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
    // Rows of a string matrix come padded with blanks; a file name does not end in one.
    size_t last = text.size();
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
    if (last == first) return defaultFile;
    return numora::withDefaultExtension(std::string_view(text).substr(first, last - first), ".WMF");
}

void PictureCommands::meta(int inCount, SymbolEntry** ins) {
    std::string name = defaultFile;
    if (inCount == 1) {
        const CommandCells::Arg a = cells_.arg(ins[0]);
        if (!a.isString) return;
        name = fileName(a.row(0, pathLimit));
    }
    // A failed write is not reported: the program goes on without the file.
    if (graphs_.window_ != 0) graphs_.windows_.writePictures(graphs_.window_, name);
}

void PictureCommands::print(int, SymbolEntry**) {
    if (graphs_.window_ != 0) graphs_.windows_.printPictures(graphs_.window_);
}

void PictureCommands::play(int inCount, SymbolEntry** ins) {
    graphs_.cur().kind = kindPictures;
    graphs_.beginDrawing(frameNone);
    graphs_.endDrawing();
    const int32_t window = graphs_.window_;
    if (inCount == 0) {
        if (window != 0) graphs_.windows_.addPicture(window, defaultFile);
        return;
    }
    const CommandCells::Arg a = cells_.arg(ins[0]);
    if (inCount >= 2 || !a.isString) {
        graphs_.raiseArgError(8);
        return;
    }
    // Files that cannot be read as pictures are passed over.
    for (int r = 0; r < a.rows && window != 0; ++r) graphs_.windows_.addPicture(window, fileName(a.row(r, pathLimit)));
}

void PictureCommands::input(int inCount, SymbolEntry** ins) {
    bool fractions = false;
    if (inCount == 2) {
        const CommandCells::Arg mode = cells_.arg(ins[1]);
        if (!mode.isString) {
            cells_.raise("second argument should be string");
            return;
        }
        const std::string text = mode.row(0, nameLimit);
        fractions = text.find("sc") != std::string::npos || text.find("SC") != std::string::npos;
    }
    int count = 1;
    if (inCount == 1 || inCount == 2) {
        const CommandCells::Arg n = cells_.arg(ins[0]);
        if (!n.real() || n.count() != 1) {
            cells_.raise("first argument should be scalar");
            return;
        }
        const double v = std::trunc(n.data[0]);
        // More inputs than a matrix can hold fail when the result is made.
        count = v >= 2 ? static_cast<int>(std::fmin(v, 2147483647.0)) : 1;
    }
    double* out = cells_.makeResult(0, 3, count);
    if (out == nullptr) return;
    plot::PlotState& plot = graphs_.plot_;
    for (int i = 0; i < count; ++i) {
        const int32_t window = graphs_.window_;
        // Without a window (or once it has closed) the columns stay as made.
        if (window == 0 || !graphs_.windows_.isLiveWindow(window) || !graphs_.windows_.hasRecord(window)) break;
        double x = 0, y = 0, code = fractions ? 1 : 0;
        plot::plotGetInput(plot, window, &x, &y, &code, nullptr);
        if (code == 0) break;  // the window went away during the wait
        if (!fractions) plot::plotPageToWorld(plot, x, y, &x, &y);
        double* column = out + 3 * static_cast<size_t>(i);
        column[0] = x;
        column[1] = y;
        column[2] = code;
    }
}
