#pragma once
// PictureCommands - the commands that move pictures between the current graph
// window and the outside: meta writes the window's pictures to a metafile
// file, print prints them, play shows metafile files in the window, and
// _ginput waits for clicks or keys in it and answers their positions. They
// act on the graph commands' current window; file errors are silent, a file
// that is not a readable metafile is skipped.

#include <string>

class CommandCells;
class GraphCommands;
class SymbolEntry;

class PictureCommands {
public:
    static constexpr const char* defaultFile = "NUMOMETA.WMF";

    PictureCommands(GraphCommands& graphs, CommandCells& cells) : graphs_(graphs), cells_(cells) {}

    void meta(int inCount, SymbolEntry** ins);
    void print(int inCount, SymbolEntry** ins);
    void play(int inCount, SymbolEntry** ins);
    void input(int inCount, SymbolEntry** ins);

    // The file a name text stands for: leading blanks go, an empty name is the default,
    // and a name without an extension gets ".WMF".
    static std::string fileName(const std::string& text);

private:
    GraphCommands& graphs_;
    CommandCells& cells_;
};
