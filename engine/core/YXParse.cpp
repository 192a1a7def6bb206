/*
 * Compiles a single reply expression from a text it owns: readLine gives the lexer one raw line at
 * a time, and yyparse runs the expression grammar over what it reads. An over-long line is
 * reported as a syntax error instead of being split.
 */
#include "engine/core/YXParse.h"

#include "common/NumoFile.h"
#include "engine/core/YPParse.h"

const VClass YXParse::classInfo("YXParse", vclassFactory<YXParse>(), sizeof(YXParse), {&YYParse::classInfo});

YXParse::YXParse() = default;

YXParse::YXParse(QalixProgram* engine, const char* source) : YYParse(engine), reader_(new NumoFile) {
    reader_->setText(source != nullptr ? source : "");
}

YXParse::~YXParse() { delete reader_; }

void YXParse::reset() { begin(nullptr, nullptr, 0); }

const char* YXParse::readLine() {
    line_[0] = 0;
    lineLength_ = 0;
    position_ = 0;
    // A missing reader or exhausted text ends the input with null.
    if (reader_ == nullptr || reader_->atEnd()) return nullptr;
    bool tooLong = false;
    int n = YPParse::readSourceLine(*reader_, line_, &tooLong);
    if (n <= 0) return nullptr;
    if (tooLong) {
        reportLongLine();
        return nullptr;
    }
    return YYParse::readLine();
}

void YXParse::reportLongLine() {
    acceptLine();
    tokenStart_ = 0;
    position_ = 0;
    reportSyntaxError("Line too long !", nullptr);
    line_[0] = 0;
    lineLength_ = 0;
}

int YXParse::yyparse() {
    expressionParse(this);
    return 1;
}
