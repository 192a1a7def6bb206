// numora_runtime: the run-time template. Copied to numora.rtm, it is the front part of
// every run-time image that _bind makes: the image finds its own trailer, checks the
// signature and the marker, takes its library back out, merges it into a fresh engine and
// runs the library's function main with no arguments, printing what the engine shows on
// standard output (RuntimeImage::run). Errors go to standard error; the exit status is 0
// when main ran without error, 1 when it failed and 2 when the file holds no library (or
// a damaged one) or no main.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/QalixProgram.h"
#include "engine/library/RuntimeImage.h"
#include "numeng1.h"

namespace {

int print(int, QalixValueRecord*, const char* text, void*) {
    if (text != nullptr)
        for (const char* p = text; *p != 0; ++p)
            if (*p != '\r') std::putchar(*p);
    std::fflush(stdout);
    return 0;
}

std::string ownPath() {
    std::string buf(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return {};
    buf.resize(size_t(n));
    return buf;
}

}  // namespace

int main() {
    QalixProgram* engine = nullptr;
    InitQalix(&engine);
    if (engine == nullptr) return 3;
    // The engine prints only to a callback with a context.
    static int printContext = 0;
    QalixSetCallBack(engine, QalixPrint, &printContext, reinterpret_cast<void*>(&print));
    QalixSetOption(engine, 5, reinterpret_cast<intptr_t>("EnginePrint"), "1");
    int status = 0;
    switch (RuntimeImage::run(engine, ownPath().c_str())) {
    case RuntimeImage::Run::MainRan:
        break;
    case RuntimeImage::Run::MainFailed: {
        char buf[QALIX_ERROR_TEXT_BYTES];
        QalixGetError(engine, buf);
        for (const char* p = buf; *p != 0; ++p)
            if (*p != '\r') std::fputc(*p, stderr);
        std::fputc('\n', stderr);
        status = 1;
        break;
    }
    case RuntimeImage::Run::NoLibrary:
        std::fprintf(stderr, "numora runtime: this file holds no library\n");
        status = 2;
        break;
    case RuntimeImage::Run::LibraryRefused:
    case RuntimeImage::Run::LinksMissing:
        std::fprintf(stderr, "numora runtime: the library could not be loaded\n");
        status = 2;
        break;
    case RuntimeImage::Run::NoMain:
        std::fprintf(stderr, "numora runtime: the library has no function main\n");
        status = 2;
        break;
    }
    CloseQalix(engine);
    return status;
}
