#include "engine/core/YPParse.h"

#include <cstring>

#include "common/NumoFile.h"
#include "engine/core/CodeWords.h"
#include "engine/core/MachineContainr.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"

using namespace CodeWords;

const VClass YPParse::classInfo("YPParse", vclassFactory<YPParse>(), sizeof(YPParse), {&YYParse::classInfo});

namespace {
constexpr int errorFileReadWrite = 27;
constexpr int requestAll = 1000;
}  // namespace

YPParse::YPParse() = default;

YPParse::YPParse(QalixProgram* engine, const char* text, int flags)
    : YYParse(engine), reader_(new NumoFile), ownsReader_(true), flags_(flags) {
    reader_->setText(text != nullptr ? text : "");
    capture = flags != 0 ? 1 : 0;
}

YPParse::YPParse(QalixProgram* engine, const char* title, NumoFile* reader) : YYParse(engine), reader_(reader) {
    setTitle(title);
    currentLineNumber = 1;
}

YPParse::~YPParse() {
    if (ownsReader_) delete reader_;
}

int YPParse::open(int requested, int firstLine) {
    requested_ = requested;
    const int keepCapture = capture;
    begin(nullptr, nullptr, 0);
    capture = keepCapture;
    if (reader_ == nullptr || reader_->atEnd()) return 1;
    currentLineNumber = firstLine;
    nextLineNumber = firstLine;
    readAhead();
    return 0;
}

bool YPParse::readAhead() {
    lookAheadLine_[0] = 0;
    char buf[lineChars + 1];
    while (reader_ != nullptr && !reader_->atEnd()) {
        int n = reader_->readLine(buf, sizeof buf);
        if (n <= 0) break;
        ++nextLineNumber;
        if (isBlankLine(buf)) continue;
        std::memcpy(lookAheadLine_, buf, size_t(n) + 1);
        lookAheadNumber_ = nextLineNumber;
        return true;
    }
    return false;
}

void YPParse::resetStatement() {
    requested_ = 0;
    codeIndex_ = 0;
    bracketDepth_ = 0;
    inBrackets_ = 0;
    matrixContext_ = 0;
    commandMode = 0;
    parenStack_.clear();
    nameBuffer_[0] = 0;
    pendingKind_ = StmtNone;
    traceWritten_ = 0;
}

const char* YPParse::readLine() {
    if (lookAheadLine_[0] == 0) {
        line_[0] = 0;
        lineLength_ = 0;
        position_ = 0;
        return nullptr;
    }
    std::memcpy(line_, lookAheadLine_, sizeof line_);
    currentLineNumber = lookAheadNumber_;
    if (nextLineNumber < 1) {
        engine_->setErrorCode(errorFileReadWrite);
        line_[0] = 0;
        lineLength_ = 0;
        position_ = 0;
        return nullptr;
    }
    readAhead();
    if (engine_->echoFlag != 0) engine_->printText(line_, 1);
    return YYParse::readLine();
}

int YPParse::yyparse() {
    statementParse(this);
    return 1;
}

void YPParse::fixCode(int index) {
    const int32_t op = engine_->codeWord(index, code_);
    const int32_t all = requested_ + requestAll;
    if (op == Call || op == Function) {
        patchWord(index + 2, all);
    } else if (op == Cmnd4 || op == CmndNoArg) {
        SymbolEntry* symbol = entryOfIndex(engine_->codeWord(index + 1, code_), nullptr);
        if (symbol != nullptr && symbol->kind == SymbolEntry::MRFUNCT) patchWord(index + 2, all);
    }
}
