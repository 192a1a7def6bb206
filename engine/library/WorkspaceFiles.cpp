#include "engine/library/WorkspaceFiles.h"

#include <cstdio>
#include <string>
#include <vector>

#include "common/NumoFile.h"
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"
#include "engine/library/CommandWords.h"
#include "engine/library/FileError.h"
#include "engine/library/SearchPathFile.h"
#include "engine/library/VariableRecords.h"

namespace {

bool isSwitch(const std::string& w) { return !w.empty() && (w[0] == '/' || w[0] == '-'); }

}  // namespace

void opWorkspaceFile(QalixProgram& engine, int argument) {
    // The first word is the file; the others are variable names and switches.
    std::vector<std::string> words = takeFileWords(engine);
    for (size_t k = 1; k < words.size(); ++k)
        if (words[k].size() > size_t(SymbolTable::maxNameLength)) words[k].resize(SymbolTable::maxNameLength);

    bool ascii = false, wide = false;
    for (size_t k = 1; k < words.size(); ++k)
        if (isSwitch(words[k])) {
            ascii = ascii || words[k].compare(1, std::string::npos, "ascii") == 0;
            wide = wide || words[k].compare(1, std::string::npos, "double") == 0;
        }
    const std::string fileName =
        numora::withDefaultExtension(words.empty() ? std::string("numora") : words[0], ascii ? "" : ".mat");
    const bool saving = argument == 0;

    NumoFile file;
    file.setName(saving ? fileName.c_str() : SearchPathFile::locate(engine, fileName).c_str());
    file.setMode(saving ? "wb" : "rb");
    if ((saving ? file.open() : file.openRegular()) == nullptr) {
        fileError(engine, fileName, errorOpenFile);
        return;
    }
    SymbolTable& table = *engine.currentTable;
    int failed = 0;
    if (saving) {
        if (words.size() <= 1) {
            failed = VariableRecords::saveVariables(table, file);
        } else {
            for (size_t k = 1; k < words.size() && !isSwitch(words[k]) && failed == 0; ++k)
                failed = VariableRecords::saveVariable(table, file, words[k].c_str(), ascii, wide);
        }
    } else if (words.size() <= 1) {
        failed = VariableRecords::loadFile(engine, table, file, nullptr);
    } else {
        const std::vector<std::string> names(words.begin() + 1, words.end());
        failed = VariableRecords::loadFile(engine, table, file, &names);
    }
    file.close();
    if (failed != 0) fileError(engine, fileName, errorFileReadWrite);
}
