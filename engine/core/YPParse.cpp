/*
 * Compiles program text such as scripts and eval text on top of the shared statement grammar. open
 * positions the reader and fills a one-line look-ahead, readLine hands that line to the lexer
 * while fetching the next, and yyparse runs the statement grammar over what it reads. The
 * look-ahead decides whether a following line number is emitted. With capture on, finishStatement
 * and fixCode leave an expression's or bare name's value for the caller instead of storing it in
 * ans.
 */
#include "engine/core/YPParse.h"

#include <cstring>

#include "common/NumoFile.h"
#include "engine/core/CodeWords.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/LineNumbers.h"
#include "engine/core/MachineContainr.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"

using namespace CodeWords;

const VClass YPParse::classInfo("YPParse", vclassFactory<YPParse>(), sizeof(YPParse), {&YYParse::classInfo});

namespace {
// Added to the requested count to form the output count that fixCode patches in; 2 requested gives
// 1002.
constexpr int requestAll = 1000;
}  // namespace

YPParse::YPParse() = default;

YPParse::YPParse(QalixProgram* engine, const char* text, int flags)
    : YYParse(engine), reader_(new NumoFile), ownsReader_(true), flags_(flags) {
    reader_->setText(text != nullptr ? text : "");
    // Any non-zero flags switch capture on; this constructor owns its reader, while the title
    // constructor borrows one.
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
    // begin empties the code and resets the lexer; capture is saved around it so a capturing
    // parser stays one.
    begin(nullptr, nullptr, 0);
    capture = keepCapture;
    // Non-zero when there is nothing to compile; the look-ahead stays empty, so readLine answers
    // an empty line.
    if (reader_ == nullptr || reader_->atEnd()) return 1;
    currentLineNumber = firstLine;
    nextLineNumber = firstLine;
    // Fills the look-ahead so the first readLine and statementLineFollows see the first statement
    // line.
    readAhead();
    return 0;
}

int YPParse::readSourceLine(NumoFile& reader, char* buf, bool* tooLong) {
    *tooLong = false;
    auto isLineEnd = [](char c) { return c == '\n' || c == '\r'; };
    int n = reader.readLine(buf, lineChars + 1);
    if (n <= 0 || isLineEnd(buf[n - 1]) || reader.atEnd()) return n;
    // The buffer ended before a line end: the line is whole only when a line end follows.
    int c = reader.peekChar();
    char rest[lineChars + 1];
    if (c == '\r' || c == '\n' || c == NumoFile::ctrlZ) {
        // Consumes the line end that follows the full buffer, so the next read starts on the next
        // line; buf is returned without it.
        reader.readLine(rest, 4);
        return n;
    }
    *tooLong = true;
    // Drains the rest of the over-long line chunk by chunk until a chunk ends in a line end or the
    // text ends.
    while (!reader.atEnd()) {
        int m = reader.readLine(rest, sizeof rest);
        if (m <= 0 || isLineEnd(rest[m - 1])) break;
    }
    return n;
}

bool YPParse::readStatementLine(NumoFile* reader, char* line, bool* tooLong, int32_t& lineNumber) {
    line[0] = 0;
    *tooLong = false;
    char buf[lineChars + 1];
    while (reader != nullptr && !reader->atEnd()) {
        bool longLine = false;
        int n = readSourceLine(*reader, buf, &longLine);
        if (n <= 0) break;
        // Every physical line read is counted, skipped ones included, so error line numbers match
        // the text.
        lineNumber = LineNumbers::advanced(lineNumber);
        // A comment line is skipped whatever its length; its rest is comment too.
        if (isBlankLine(buf) && (!longLine || std::strchr(buf, '%') != nullptr)) continue;
        // An over-long line whose first chunk is blank but holds no '%' is kept and flagged, so it
        // is refused later.
        std::memcpy(line, buf, size_t(n) + 1);
        *tooLong = longLine;
        return true;
    }
    return false;
}

bool YPParse::readAhead() {
    if (!readStatementLine(reader_, lookAheadLine_, &lookAheadTooLong_, nextLineNumber)) return false;
    // Keeps the look-ahead's own number, since nextLineNumber moves on as later lines are read.
    lookAheadNumber_ = nextLineNumber;
    return true;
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
    newTarget_ = 0;
    pendingKind_ = StmtNone;
    traceWritten_ = 0;
    // Nothing of this statement runs yet: a compile error of it names no
    // operation, whatever the statement before ran last.
    if (engine_ != nullptr) engine_->currentOperation = 0;
}

const char* YPParse::readLine() {
    if (lookAheadLine_[0] == 0) return clearLine();
    std::memcpy(line_, lookAheadLine_, sizeof line_);
    currentLineNumber = lookAheadNumber_;
    const bool tooLong = lookAheadTooLong_;
    // A line counter below 1 is taken as a read failure: file read/write error and an empty line.
    if (nextLineNumber < 1) {
        engine_->setErrorCode(errorFileReadWrite);
        return clearLine();
    }
    // Reads ahead before refusing, so a refused line is consumed and compiling goes on with the
    // next one.
    readAhead();
    if (tooLong) return refuseLongLine();
    // Echoed after the line end is normalised, so every echoed line ends in CR LF.
    const char* line = YYParse::readLine();
    if (engine_->echoFlag != 0) engine_->printText(line_, 1);
    return line;
}

int YPParse::yyparse() {
    if (code_ != nullptr) code_->dropRelationsFrom(codeIndex());
    statementParse(this);
    closeOpenRelation();
    return 1;
}

void YPParse::finishStatement(int terminator) {
    // Only a bare name ended by a line end under capture is diverted; every other case takes the
    // base rules.
    if (terminator == '\n' && capture != 0 && pendingKind_ == StmtBareName) {
        // The value goes to the caller (eval) instead of being shown.
        emitWord(Varpush);
        emitWord(pendingTarget_);
        pendingKind_ = StmtNone;
        return;
    }
    YYParse::finishStatement(terminator);
}

void YPParse::fixCode(int index) {
    const int32_t op = engine_->codeWord(index, code_);
    const int32_t all = requested_ + requestAll;
    if (op == Call || op == Function) {
        // Patches the call's output count word; 3 requested gives 1003.
        patchWord(index + 2, all);
    } else if (op == Cmnd4 || op == CmndNoArg) {
        SymbolEntry* symbol = entryOfIndex(engine_->codeWord(index + 1, code_), nullptr);
        // A built-in call gets it only when its entry is a multiple-result function.
        if (symbol != nullptr && symbol->kind == SymbolEntry::MRFUNCT) patchWord(index + 2, all);
    }
}
