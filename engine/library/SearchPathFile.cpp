#include "engine/library/SearchPathFile.h"

#include "engine/core/QalixProgram.h"
#include "engine/core/SymbolTable.h"
#include "platform/system/DirectoryListing.h"
#include "platform/system/PathText.h"

std::string SearchPathFile::locate(const QalixProgram& engine, const std::string& name) {
    const std::string mapped = numora::mapPath(name);
    if (mapped.empty() || mapped.find('/') != std::string::npos) return mapped;
    if (auto found = numora::findRealPath("", mapped)) return *found;
    const std::string list = engine.globalTable != nullptr ? engine.globalTable->searchPathText() : std::string();
    size_t start = 0;
    while (start < list.size()) {
        size_t stop = list.find(';', start);
        if (stop == std::string::npos) stop = list.size();
        std::string dir = numora::mapPath(list.substr(start, stop - start));
        start = stop + 1;
        if (dir.empty()) continue;
        if (auto found = numora::findRealPath(dir, mapped)) return *found;
    }
    return mapped;
}
