#include "engine/library/HostCommands.h"

#include <sanitizer/asan_interface.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "common/NumoFile.h"
#include "engine/core/CharacterCodes.h"
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/RunLoopInline.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"
#include "engine/library/CommandWords.h"
#include "engine/library/FileError.h"
#include "engine/library/SearchPathFile.h"
#include "platform/system/DirectoryListing.h"

namespace {

constexpr int wordLimit = 50;
constexpr size_t commandTextLimit = 512;
constexpr size_t errorTextLimit = 1024;
constexpr int lineBytes = 513;

std::string slashes(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

// An on/off word: 1 on, 0 off, -1 for anything else.
int onOff(const std::string& word) {
    if (strcasecmp(word.c_str(), "on") == 0) return 1;
    if (strcasecmp(word.c_str(), "off") == 0) return 0;
    return -1;
}

// The statement's source line, shown before what a file command prints (as Print does).
void printEchoLine(QalixProgram& engine) {
    if (engine.traceName[0] != 0 || engine.currentLineText[0] == 0) return;
    engine.printText(engine.currentLineText);
    engine.currentLineText[0] = 0;
}

bool openDiary(QalixProgram& engine) {
    NumoFile& file = *engine.diaryFile;
    file.setName(engine.diaryName.c_str());
    file.setMode("r+b");
    if (file.open() != nullptr) {
        file.seek(file.size());
        return true;
    }
    file.setMode("w+b");
    return file.open() != nullptr;
}

void setDiary(QalixProgram& engine, bool on) {
    if (engine.diaryFile == nullptr) return;
    if (!on) {
        engine.diaryFile->close();
        engine.diaryOn = 0;
        return;
    }
    if (!engine.diaryFile->isOpen() && !openDiary(engine)) {
        engine.printText("!Could not open diary file\r\n");
        engine.setErrorCode(errorOpenFile);
        engine.diaryOn = 0;
        return;
    }
    engine.diaryOn = 1;
}

// Starts the program of words without a shell and without waiting for it. An intermediate
// process, sharing this one's memory as a vfork child does, spawns the program and ends at
// once, so the program belongs to no one here and nothing is left to reap. The intermediate
// runs with every signal blocked; the program gets the caller's own mask back. Under the
// address checker the intermediate's frames would poison its borrowed stack and, ending in
// _exit, never clear it; the stack is left uninstrumented and unpoisoned before it is unmapped,
// or a library mapped there later reads as a stack overflow.
struct SpawnJob {
    char* const* argv = nullptr;
    posix_spawnattr_t* attributes = nullptr;
    int result = -1;
};

__attribute__((no_sanitize("address"))) int spawnFromIntermediate(void* arg) {
    auto* job = static_cast<SpawnJob*>(arg);
    pid_t program = 0;
    job->result = posix_spawnp(&program, job->argv[0], nullptr, job->attributes, job->argv, environ);
    _exit(0);
}

bool startProgram(const std::vector<std::string>& words) {
    if (words.empty()) return false;
    std::vector<char*> argv;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    constexpr size_t stackBytes = 256 * 1024;
    void* stack = mmap(nullptr, stackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED) return false;
    sigset_t all, saved;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &saved);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setsigmask(&attributes, &saved);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    SpawnJob job;
    job.argv = argv.data();
    job.attributes = &attributes;
    const pid_t middle =
        clone(spawnFromIntermediate, static_cast<char*>(stack) + stackBytes, CLONE_VM | CLONE_VFORK | SIGCHLD, &job);
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    if (middle > 0) {
        int status = 0;
        while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
        }
    }
    posix_spawnattr_destroy(&attributes);
    ASAN_UNPOISON_MEMORY_REGION(stack, stackBytes);
    munmap(stack, stackBytes);
    return middle > 0 && job.result == 0;
}

void typeFile(QalixProgram& engine, const std::string& word) {
    const std::string name = numora::withDefaultExtension(word, ".m");
    NumoFile file;
    file.setName(SearchPathFile::locate(engine, name).c_str());
    file.setMode("rb");
    if (file.openRegular() == nullptr) {
        fileError(engine, name, errorOpenFile);
        return;
    }
    std::string text;
    char line[lineBytes];
    while (file.readLine(line, sizeof line) > 0) {
        std::string s = line;
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        text += "   " + s + "\r\n";
    }
    file.close();
    text += "\r\n";
    engine.printText(text.c_str());
}

void listFiles(QalixProgram& engine, std::string pattern) {
    pattern = slashes(pattern);
    if (pattern.empty() || pattern.back() == '/' || pattern.back() == ':') pattern += "*.*";
    std::string text;
    for (const numora::DirectoryEntry& e : numora::listDirectory("", pattern)) text += "   " + e.name + "\r\n";
    text += "\r\n";
    engine.printText(text.c_str());
}

// A failed delete or change of directory is an error, so that a script does not go on
// in the wrong directory or with a file it meant to be gone.
void deleteFile(QalixProgram& engine, const std::string& name) {
    // Files only: unlink never removes a directory, and a pipe, device or socket is refused
    // the same way (a link is removed itself, never what it names).
    const std::string path = slashes(name);
    struct stat st {};
    const bool file = ::lstat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode));
    if (!file || ::unlink(path.c_str()) != 0) fileError(engine, name, errorOpenFile);
}

void changeDirectory(QalixProgram& engine, const std::string& name) {
    if (chdir(slashes(name).c_str()) != 0) {
        fileError(engine, name, errorOpenFile);
        return;
    }
    SymbolTable* global = engine.globalTable.get();
    if (global == nullptr) return;
    global->scanPath(nullptr);
    SymbolEntry* pwd = global->find("_NUMOPWD", 0);
    SymbolEntry* made = engine.newStringCell(SymbolEntry::DARRAY, numora::currentDirectory().c_str(), false);
    NumericArray* text = made != nullptr ? made->takeSoleArray() : nullptr;
    engine.releaseCell(made);
    if (pwd == nullptr || text == nullptr) {
        if (text != nullptr) engine.freeMatrix(text);
        return;
    }
    engine.keepReadValues(pwd);
    pwd->unlinkAlias();
    pwd->kind = SymbolEntry::DARRAY;
    pwd->value.array = text;
    pwd->flags |= SymbolEntry::STRING;
}

}  // namespace

std::vector<std::string> splitProgramText(const std::string& text) {
    std::vector<std::string> words;
    size_t k = 0;
    while (k < text.size()) {
        while (k < text.size() && (text[k] == ' ' || text[k] == '\t')) ++k;
        if (k >= text.size()) break;
        std::string w;
        bool quoted = false;
        for (; k < text.size(); ++k) {
            const char c = text[k];
            if (c == '"') {
                quoted = !quoted;
                continue;
            }
            if (!quoted && (c == ' ' || c == '\t')) break;
            w += c;
        }
        words.push_back(std::move(w));
    }
    return words;
}

void opDiary(QalixProgram& engine, int) {
    const std::vector<std::string> words = takeFileWords(engine);
    // A host that formats values itself keeps the diary of what it shows.
    const QalixProgram::CallbackSlot* host = engine.callback(QalixDiary);
    if (host != nullptr && host->function != nullptr) {
        const std::string word = words.empty() ? std::string() : slashes(words[0]);
        reinterpret_cast<QalixDiaryFn>(host->function)(word.c_str(), host->context);
        return;
    }
    if (words.empty()) {
        setDiary(engine, engine.diaryOn == 0);
        return;
    }
    const int state = onOff(words[0]);
    if (state >= 0) {
        setDiary(engine, state == 1);
        return;
    }
    if (engine.diaryFile != nullptr) engine.diaryFile->close();
    engine.diaryName = slashes(words[0]);
    setDiary(engine, true);
}

void opEcho(QalixProgram& engine, int) {
    const std::vector<std::string> words = takeCommandWords(engine, wordLimit);
    if (words.empty()) {
        engine.echoFlag = engine.echoFlag != 0 ? 0 : 1;
        return;
    }
    const int state = onOff(words[0]);
    if (state < 0) {
        engine.setErrorCode(errorInvalidOperand);
        return;
    }
    engine.echoFlag = state;
}

void opErrorCommand(QalixProgram& engine, int) {
    const int n = engine.checkArgCount(0, 1);
    if (engine.errorCode != 0) return;
    if (n == 0) {
        engine.setDetail("User error command !");
    } else {
        SymbolEntry* operand = engine.currentStack->pop();
        const NumericArray* a = operand != nullptr ? operand->array() : nullptr;
        const int count = a != nullptr ? a->rows() * a->cols() : 0;
        if (operand == nullptr || operand->kind == SymbolEntry::EMPTY || (a != nullptr && count == 0)) {
            // An empty argument raises nothing.
            engine.releaseCell(operand);
            return;
        }
        if (a != nullptr && operand->hasFlag(SymbolEntry::STRING)) {
            std::string text;
            for (int k = 0; k < count && text.size() < errorTextLimit; ++k) text += characterOfCode(a->realAt(-1, k));
            engine.setDetail(text.c_str());
        }
        engine.releaseCell(operand);
    }
    engine.setErrorCode(errorWithDetail);
}

void opSystemCall(QalixProgram& engine, int argument) {
    const std::string text = takeCommandText(engine, commandTextLimit);
    if (argument == 1) {
        engine.notifyStopped();
        return;
    }
    if (!startProgram(splitProgramText(text))) engine.setErrorCode(errorOperationFailed);
}

void opFileCommand(QalixProgram& engine, int argument) {
    const std::vector<std::string> words = takeFileWords(engine);
    printEchoLine(engine);
    if (argument == 0 && words.empty()) {
        listFiles(engine, "");
        return;
    }
    for (const std::string& w : words) {
        switch (argument) {
        case 0:
            listFiles(engine, w);
            break;
        case 1:
            typeFile(engine, w);
            break;
        case 2:
            deleteFile(engine, w);
            break;
        case 3:
            changeDirectory(engine, w);
            break;
        default:
            return;
        }
        if (engine.errorCode != 0) return;
    }
}
