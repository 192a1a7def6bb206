// YXParse - the expression parser: replies to input and uiEvent.
//
// A reply is one expression, compiled with a grammar of its own that knows
// no statements, assignments, commands, blocks or relations, so a reply can
// only compute a value; the caller runs the code from word 0 and takes the
// value it leaves on the operand stack. Names are classified by the
// statement lexer in global mode (a new name becomes an undefined global).
// Lines come from the parser's own reader one at a time, without skipping,
// counting or echo, so a matrix reply may continue over several lines.
#pragma once

#include "engine/core/YYParse.h"

class YXParse : public YYParse {
public:
    static const VClass classInfo;

    YXParse();
    // The reply text; the parser reads a copy of it.
    YXParse(QalixProgram* engine, const char* source);
    ~YXParse() override;
    const VClass* iam() const override { return &classInfo; }

    // Empties the code and starts the lexer afresh (global names, no line source).
    void reset();
    const char* readLine() override;
    bool showsCurrentLine() const override { return false; }
    // Compiles the expression and its terminator; 1 also after a syntax error (code -5).
    int yyparse() override;

private:
    // A reply line longer than the line buffer is refused whole, not cut into two lines.
    void reportLongLine();

    NumoFile* reader_ = nullptr;
};

// The bison parser of the expression grammar (ExpressionGrammar.y).
int expressionParse(YXParse* parser);
