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
#include "platform/system/FileAccess.h"

namespace {

bool isSwitch(const std::string& w) { return !w.empty() && (w[0] == '/' || w[0] == '-'); }

// Every name is looked up before the file is touched, and the records go to a temporary
// beside it that replaces it only when all were written: a save that fails leaves the
// file exactly as it was.
void saveWorkspace(QalixProgram& engine, SymbolTable& table, const std::string& fileName,
                   const std::vector<std::string>& words, bool ascii, bool wide) {
    size_t named = 1;
    while (named < words.size() && !isSwitch(words[named])) ++named;
    for (size_t k = 1; k < named; ++k)
        if (VariableRecords::savedEntry(table, words[k].c_str()) == nullptr) {
            std::snprintf(engine.errorName, sizeof engine.errorName, "%s", words[k].c_str());
            engine.setErrorCode(errorUndefinedVariable);
            return;
        }
    std::string temp, path;
    // Only a regular file is ever written; anything else of that name is left alone.
    std::FILE* file = numora::openReplacement(fileName, temp, path);
    if (file == nullptr) {
        fileError(engine, fileName, errorOpenFile);
        return;
    }
    int failed = 0;
    if (words.size() <= 1) {
        failed = VariableRecords::saveVariables(table, file);
    } else {
        for (size_t k = 1; k < named && failed == 0; ++k)
            failed = VariableRecords::saveVariable(table, file, words[k].c_str(), ascii, wide);
    }
    if (!numora::finishReplacement(file, temp, path, failed == 0)) fileError(engine, fileName, errorFileReadWrite);
}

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
    // The table the running text names (a script or evaluated text names the workspace's
    // variables wherever it runs).
    SymbolTable& table = *engine.namesTable();
    if (argument == 0) {
        saveWorkspace(engine, table, fileName, words, ascii, wide);
        return;
    }

    NumoFile file;
    file.setName(SearchPathFile::locate(engine, fileName).c_str());
    if (file.openRegular() == nullptr) {
        fileError(engine, fileName, errorOpenFile);
        return;
    }
    int failed = 0;
    if (words.size() <= 1) {
        failed = VariableRecords::loadFile(engine, table, file, nullptr);
    } else {
        const std::vector<std::string> names(words.begin() + 1, words.end());
        failed = VariableRecords::loadFile(engine, table, file, &names);
    }
    file.close();
    if (failed != 0) fileError(engine, fileName, errorFileReadWrite);
}
