#pragma once
// EigenCommands - _rct and _rctc: programs' direct access to the built-in
// library's real and complex eigenvalue drivers. The first argument is handed
// to the driver as its mode unchanged (the driver gives the modes their
// meaning); _rct answers the reduced matrix and the transformations, _rctc the
// eigenvalues and, when asked, the eigenvectors. Both take square matrices:
// the drivers read n x n elements, so any other shape is refused.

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
