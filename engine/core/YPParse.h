// YPParse - the program-file parser: scripts, QalixScript text and eval text.
//
// It compiles a program text statement by statement with the statement
// grammar, reading its lines from its own reader with one line of look-ahead
// (blank and comment lines are skipped but counted), echoing each line when
// the engine's echo is on. With capture on (eval), expression and call
// statements ended by a line end deliver their values to the caller instead
// of being assigned to "ans" and shown: the call's output count is patched
// to "all requested outputs" (1000 + n), and a bare name delivers its value.
// A line longer than the line buffer is refused (a comment line is skipped
// whole) rather than cut, so the rest of a line never runs as a line of its own.
#pragma once

#include "engine/core/YYParse.h"

class YPParse : public YYParse {
public:
    static const VClass classInfo;

    YPParse();
    // A text prepared by the caller; flags non-zero switch capture on.
    YPParse(QalixProgram* engine, const char* text, int flags);
    // A reader the caller keeps; title as the error trace shows it.
    YPParse(QalixProgram* engine, const char* title, NumoFile* reader);
    ~YPParse() override;
    const VClass* iam() const override { return &classInfo; }

    // Positions the text at firstLine; non-zero when there is no text.
    int open(int requested, int firstLine);
    void resetStatement();
    const char* readLine() override;
    bool showsCurrentLine() const override { return true; }
    int requestedOutputs() const override { return flags_ != 0 && capture != 0 ? requested_ : 0; }
    void fixCode(int index) override;
    const char* traceSuffix() const override { return ""; }
    bool statementLineFollows() const override { return lookAheadLine_[0] != 0; }
    int yyparse() override;
    // With capture on, a bare name ended by a line end delivers its value like an expression.
    void finishStatement(int terminator) override;
    // True when no line is left to compile.
    bool atEnd() const { return lookAheadLine_[0] == 0 && position_ >= lineLength_; }

    // Reads one line of program text into buf (lineChars + 1 bytes), line end kept.
    // A line longer than lineChars is consumed whole and flagged through tooLong,
    // so its rest never poses as a line of its own. Answers the length in buf.
    static int readSourceLine(NumoFile& reader, char* buf, bool* tooLong);
    // Reads the next statement line of reader (none when null) into line
    // (lineBufferBytes), passing over blank and comment lines; every line read
    // is counted in lineNumber. False, with line empty, at the end of the text.
    static bool readStatementLine(NumoFile* reader, char* line, bool* tooLong, int32_t& lineNumber);

private:
    bool readAhead();

    NumoFile* reader_ = nullptr;
    bool ownsReader_ = false;
    int flags_ = 0;
    int requested_ = 0;
    int lookAheadNumber_ = 0;
    bool lookAheadTooLong_ = false;
};
