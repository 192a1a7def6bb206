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
#include "engine/library/SearchPathFile.h"
#include "engine/library/VariableRecords.h"

namespace {

constexpr int wordLimit = 50;
constexpr size_t extensionLimit = 4;

bool isSwitch(const std::string& w) {
    return !w.empty() && (w[0] == '/' || w[0] == '-');
}

void fileError(QalixProgram& engine, const std::string& name, int code) {
    char detail[QalixProgram::detailBytes];
    std::snprintf(detail, sizeof detail, "%s: ", name.c_str());
    engine.setDetail(detail);
    engine.setErrorCode(code);
}

}  // namespace

void opWorkspaceFile(QalixProgram& engine, int argument) {
    SymbolEntry* cell = engine.currentStack->pop();
    const NumericArray* text = cell != nullptr ? cell->array() : nullptr;
    const int end = text != nullptr ? text->rows() * text->cols() : 0;
    std::vector<std::string> words;
    char buf[wordLimit + 2];
    for (int at = 0; text != nullptr && at < end;) {
        at = engine.commandWord(text, at, end, buf, wordLimit);
        if (buf[0] == 0) break;
        words.emplace_back(buf);
    }
    engine.releaseCell(cell);

    bool ascii = false, wide = false;
    for (size_t k = 1; k < words.size(); ++k)
        if (isSwitch(words[k])) {
            ascii = ascii || words[k].compare(1, std::string::npos, "ascii") == 0;
            wide = wide || words[k].compare(1, std::string::npos, "double") == 0;
        }
    std::string name = words.empty() ? std::string("numora") : words[0];
    std::string extension = ascii ? "" : ".mat";
    const size_t dot = name.find('.');
    if (dot != std::string::npos) {
        extension = name.substr(dot, extensionLimit);
        name.resize(dot);
    }
    const std::string fileName = name + extension;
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
