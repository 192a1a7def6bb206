// numora_runtime: the run-time template. Copied to numora.rtm, it is the front part of
// every run-time image that _bind makes: the image finds its own trailer, checks the
// signature and the marker, takes its library back out, merges it into a fresh engine and
// runs the library's function main with no arguments, printing what the engine shows on
// standard output. Errors go to standard error; the exit status is 0 when main ran
// without error, 1 when it failed and 2 when the file holds no library or no main.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/QalixProgram.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"
#include "engine/library/LibraryFiles.h"
#include "engine/library/RuntimeImage.h"
#include "numeng1.h"
#include "platform/classlib/VArchiver.h"

namespace {

// The one line the image runs.
const char entryLine[] = "main";

int print(int, QalixValueRecord*, const char* text, void*) {
    if (text != nullptr)
        for (const char* p = text; *p != 0; ++p)
            if (*p != '\r') std::putchar(*p);
    std::fflush(stdout);
    return 0;
}

int sourceLine(char* buf, void* ctx) {
    auto* done = static_cast<bool*>(ctx);
    if (buf == nullptr) return 1;
    if (*done) return 0;
    *done = true;
    std::snprintf(buf, sizeof entryLine, "%s", entryLine);
    return int(sizeof entryLine) - 1;
}

std::string ownPath() {
    std::string buf(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return {};
    buf.resize(size_t(n));
    return buf;
}

// The library goes through a private file: the archive reads named files.
bool loadLibrary(QalixProgram* engine, const std::string& bytes) {
    char path[] = "/tmp/numora_runtime_XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) return false;
    bool ok = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    ::close(fd);
    if (ok) {
        VArchiver archive;
        ok = archive.open(path, VArchiver::Read) && LibraryFiles::read(*engine, archive) == 0;
        archive.close();
    }
    ::unlink(path);
    return ok;
}

}  // namespace

int main() {
    std::string library;
    if (!RuntimeImage::extract(ownPath().c_str(), library)) {
        std::fprintf(stderr, "numora runtime: this file holds no library\n");
        return 2;
    }
    QalixProgram* engine = nullptr;
    InitQalix(&engine);
    if (engine == nullptr) return 3;
    bool done = false;
    QalixSetCallBack(engine, QalixSourceLine, &done, reinterpret_cast<void*>(&sourceLine));
    QalixSetCallBack(engine, QalixPrint, &done, reinterpret_cast<void*>(&print));
    QalixSetOption(engine, 5, reinterpret_cast<intptr_t>("EnginePrint"), "1");
    int status = 0;
    const SymbolEntry* entry = nullptr;
    if (!loadLibrary(engine, library)) {
        std::fprintf(stderr, "numora runtime: the library could not be loaded\n");
        status = 2;
    } else if ((entry = engine->globalTable->find(entryLine, 0)) == nullptr ||
               entry->kind < SymbolEntry::FUNCTION_MPAR || entry->kind > SymbolEntry::FUNCTION_0PAR) {
        std::fprintf(stderr, "numora runtime: the library has no function %s\n", entryLine);
        status = 2;
    } else {
        QalixValueRecord rec;
        int result = 0;
        const int code = QalixEvaluate(engine, &rec, &result);
        if (code != 0 && code != 4096) {
            char buf[QALIX_ERROR_TEXT_BYTES];
            QalixGetError(engine, buf);
            for (const char* p = buf; *p != 0; ++p)
                if (*p != '\r') std::fputc(*p, stderr);
            std::fputc('\n', stderr);
            status = 1;
        }
    }
    CloseQalix(engine);
    return status;
}
