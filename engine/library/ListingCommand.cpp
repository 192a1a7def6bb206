/*
 * Carries out _list by popping an optional name and then a kind from the engine stack, and sending
 * the work to the relations listing, the module listing or the library listing. Unnamed listings
 * are built as one text and printed in a single printText call. libraryFilesOnPath reads every
 * search directory directly and keeps one file per lower-cased name.
 */
#include "engine/library/ListingCommand.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/ErrorMessages.h"
#include "engine/core/ModuleRecord.h"
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "engine/library/CommandWords.h"
#include "engine/library/LibraryFiles.h"
#include "engine/core/RelationManager.h"
#include "engine/library/SearchPathFile.h"
#include "platform/system/DirectoryListing.h"
#include "platform/system/PathText.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t nameLimit = 50;
enum ListKind { relationsKind = 0, modulesKind = 1, librariesKind = 2 };

// The listing kind a cell holds, or -1 for anything that is no small whole number.
int kindOf(const SymbolEntry* cell) {
    const NumericArray* a = cell != nullptr ? cell->array() : nullptr;
    if (a == nullptr || a->rows() * a->cols() < 1) return -1;
    // Only the first element decides the kind; an empty array was already refused above.
    const double x = a->realAt(-1, 0);
    // Traces: 1 gives modulesKind; 1.5 fails the floor test, and 3 or NaN fail the range tests, so
    // each gives -1.
    if (!std::isfinite(x) || x < 0 || x > double(librariesKind) || x != std::floor(x)) return -1;
    return int(x);
}

void listModules(QalixProgram& engine) {
    // The loop below starts at 1, so entry 0 is never shown, and a table holding only that entry
    // counts as none loaded.
    if (engine.modules == nullptr || engine.modules->size() <= 1) {
        engine.printText("No DLLs currently loaded !\r\n");
        return;
    }
    std::string text = "Currently loaded DLLs :\r\n";
    for (size_t k = 1; k < engine.modules->size(); ++k) text += std::string("   ") + (*engine.modules)[k].name + "\r\n";
    text += "\r\n";
    engine.printText(text.c_str());
}

void listLibraries(QalixProgram& engine) {
    const std::vector<std::string> files = libraryFilesOnPath(engine);
    std::string text = files.empty() ? "No Numora libraries found !\r\n" : "Available Numora libraries :\r\n";
    for (const std::string& f : files) text += "   " + f + "\r\n";
    text += "\r\n";
    engine.printText(text.c_str());
}

}  // namespace

std::vector<std::string> libraryFilesOnPath(const QalixProgram& engine) {
    // (lower-cased name, real name), in directory order.
    std::vector<std::pair<std::string, std::string>> found;
    for (const std::string& dir : SearchPathFile::directories(engine)) {
        std::error_code ec;
        const fs::path where = dir.empty() ? fs::path(".") : fs::path(dir);
        // An unreadable or missing directory just ends its own scan, with no error.
        for (fs::directory_iterator it(where, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string real = it->path().filename().string();
            if (!numora::matchesPattern(real, "*.mlb")) continue;
            std::error_code kindError;
            // An entry whose type cannot be read is skipped the same as a non-file.
            if (!it->is_regular_file(kindError)) continue;
            found.emplace_back(numora::lowerKey(real), real);
        }
    }
    // The stable sort keeps directory order among equal keys, so unique keeps the earlier
    // directory's file: "A.mlb" in the first and "a.mlb" in the second share the key "a.mlb", and
    // only "A.mlb" stays.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    found.erase(
        std::unique(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
        found.end());
    std::vector<std::string> names;
    names.reserve(found.size());
    for (auto& f : found) names.push_back(std::move(f.second));
    return names;
}

void opList(QalixProgram& engine, int) {
    const int n = engine.checkArgCount(0, 2);
    // Zero arguments list nothing and raise no error.
    if (engine.errorCode != 0 || n <= 0) return;
    std::string name;
    bool named = false;
    if (n == 2) {
        // With two arguments the name is on top of the stack, above the kind.
        SymbolEntry* nameCell = engine.currentStack->pop();
        const bool isString = stringOf(nameCell, nameLimit, name);
        engine.releaseCell(nameCell);
        if (!isString) {
            // The kind is popped too, so a bad name leaves no argument behind on the stack.
            engine.releaseCell(engine.currentStack->pop());
            engine.setErrorCode(errorInvalidOperand);
            return;
        }
        named = true;
    }
    SymbolEntry* kindCell = engine.currentStack->pop();
    const int kind = kindOf(kindCell);
    engine.releaseCell(kindCell);
    switch (kind) {
    case relationsKind:
        engine.relations->listToOutput();
        break;
    case modulesKind:
        if (named)
            engine.listModule(name);
        else
            listModules(engine);
        break;
    case librariesKind:
        if (named)
            LibraryFiles::listLibrary(engine, name);
        else
            listLibraries(engine);
        break;
    // A kind of -1 lists nothing and sets no error.
    default:
        break;
    }
}
