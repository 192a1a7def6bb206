#pragma once
// EigenCommands - _rct and _rctc: programs' direct access to the built-in
// library's real and complex eigenvalue drivers. The first argument is handed
// to the driver as its mode unchanged (the driver gives the modes their
// meaning); _rct answers the reduced matrix and the transformations, _rctc the
// eigenvalues and, when asked, the eigenvectors. Both take square matrices:
// the drivers read n x n elements, so any other shape is refused. A driver run that
// reports a failure makes the command fail with the built-ins' text and answer nothing.

class CommandCells;
class SymbolEntry;

class EigenCommands {
public:
    explicit EigenCommands(CommandCells& cells) : cells_(cells) {}

    // _rct(mode, A) -> T [, Z]
    void realForm(int inCount, SymbolEntry** ins);
    // _rctc(mode, Ar, Ai) -> wr, wi [, Vr, Vi]
    void complexForm(int inCount, SymbolEntry** ins);

private:
    bool readMode(SymbolEntry* cell, int* mode);
    CommandCells& cells_;
};
