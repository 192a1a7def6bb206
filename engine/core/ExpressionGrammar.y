/* The expression grammar of replies: one expression and its terminator (a
   line end, ';' or ','), or a terminator alone. It emits the code of the
   statement grammar's expressions with these differences: no relation
   bookkeeping and no line-number words (a reply is no program line), and
   calls of user functions always use the call word with their argument
   count, 0 when there is none. Built-ins that need an argument list (FUNCT,
   FNVARG) are refused without one; names that only make statements
   (commands, scripts, procedures, zero-output functions) are refused.

   Like the statement grammar the parser is pure, keeps 150-entry stacks,
   and resolves the same conflicts the classic way (shift before reduce: a
   function name followed by '(' takes the argument list). */

%define api.pure full
%define api.prefix {expr}
%define api.value.type {int}
%define parse.error custom
%define lr.default-reduction consistent
%parse-param {YXParse* p}
%lex-param {YXParse* p}

%code top {
/* Included before bison renames yylex and yyparse, which are also YYParse's method names. */
#include "engine/core/YXParse.h"
#include "engine/core/CodeWords.h"
}

%{

#define YYINITDEPTH 150
#define YYMAXDEPTH 150

static int exprlex(int* value, YXParse* p) {
    int token = p->nextToken();
    *value = p->semanticValue;
    return token;
}

static void exprerror(YXParse* p, const char*) {
    // Under custom error reporting bison raises only stack exhaustion itself.
    p->reportError("yacc stack overflow", nullptr);
}

using namespace CodeWords;

namespace {

// A user-function call: the call word, callee, output count, argument count.
int emitUserCall(YXParse* p, int callee, int nargout, int nargin) {
    int at = p->emitWord(Call);
    p->emitWord(callee);
    p->emitWord(nargout);
    p->emitWord(nargin);
    return at;
}

}  // namespace
%}

%token NUMBER 257 VAR 258 VARLP 259 CONSTANT 260 FUNCARGS 261 STRING 262
%token IF 263 ELSE 264 WHILE 265 FOR 266 END 267 BREAK 268 UNDEF 269 DARRAY 270
%token CMND 271 CMND_FILE 272 FUNCT 273 MRFUNCT 274 OPFUNCT 275 ZERO 276 CMPLX 277
%token CARRAY 278 FNVARG 279 FUNCTION_MPAR 280 FUNCTION_1PAR 281 FUNCTION_0PAR 282
%token UNDEF_FUNCTION 283 RETURN 284 FUNC 285 PROCNAME 286 ARG_IN 287 ARG_OUT 288
%token CLOCK 289 EMPTY 290 PARAMETERS 291 ELSEIF 292
%token ADDEQ 293 SUBEQ 294 MULEQ 295 DIVEQ 296 REL 297 PIPE 298 SHFT 299 ROT 300
%token OR 301 AND 302 GT 303 GE 304 LT 305 LE 306 EQ 307 NE 308
%token MLTP2 309 POW2 310 TR 311 CONJTR 312 DIV2 313 UNIMINUS 314 MINUS 315
%token SPMINUS 316 NOT 317 INC 318 DEC 319 BCKSLASH2 320 PLUS 322 SPPLUS 323
%token NEWTARGET 324 SPINC 325 SPDEC 326

%left PIPE
%left SHFT ROT
%left OR
%left AND
%left GT GE LT LE EQ NE
%left ':'
%left PLUS MINUS
%left '*' '/' '\\' MLTP2 DIV2 BCKSLASH2
%left TR CONJTR
%left UNIMINUS NOT
%right '^' POW2


%%

start
    : expression terminator     { p->emitWord(STOP); YYACCEPT; }
    | terminator                { p->emitWord(STOP); YYACCEPT; }
    ;

terminator
    : '\n'
    | ';'
    | ','
    ;

arguments
    : %empty                    { $$ = 0; }
    | expression                { $$ = 1; }
    | arguments ',' expression  { $$ = $1 + 1; }
    ;

lparen
    : '('           { p->openParen(); $$ = p->codeIndex(); }
    ;

rparen
    : ')'           { p->closeParen(); }
    ;

lbrack
    : '['           { $$ = p->openBracket(); }
    ;

rbrack
    : ']'           { p->closeBracket(); }
    ;

open
    : lbrack
    | lbrack '\n'
    ;

matrix
    : open row rbrack       { $$ = p->emitWord(RowConcat); p->emitWord($2); }
    | open rows rbrack      { $$ = p->emitWord(ColConcat); p->emitWord($2); }
    | open rbrack           { $$ = p->emitWord(PushEmpty); }
    ;

/* Value: the number of elements. */
row
    : expression            { $$ = 1; }
    | row expression        { $$ = $1 + 1; }
    ;

/* Value: the number of rows. */
rows
    : row                   { p->emitWord(RowConcat); p->emitWord($1); $$ = 1; }
    | rows_ended row        { p->emitWord(RowConcat); p->emitWord($2); $$ = $1 + 1; }
    ;

rows_ended
    : rows ';'
    | rows ';' '\n'
    | rows '\n'
    ;

/* Value: the number of parts. */
range
    : expression ':' expression     { $$ = 2; }
    | range ':' expression          { $$ = $1 + 1; }
    ;

index
    : lparen expression ',' expression rparen   { p->emitWord(IndexRowCol); }
    | lparen expression ',' ':' rparen          { p->emitWord(IndexRowAll); }
    | lparen ':' ',' expression rparen          { p->emitWord(IndexAllCol); }
    | lparen ':' ',' ':' rparen                 { p->emitWord(IndexAllAll); }
    | lparen ':' rparen                         { p->emitWord(IndexAll); }
    | lparen expression rparen                  { p->emitWord(IndexOne); }
    ;

/* Value: a code index of the expression; for a call, its call word. */
expression
    : VAR               { $$ = p->emitWord(Varpush); p->emitWord($1); }
    | VAR INC           { $$ = p->emitWord(Varpush); p->emitWord($1); p->emitWord(OperatorInc); p->emitWord($1); }
    | VAR DEC           { $$ = p->emitWord(Varpush); p->emitWord($1); p->emitWord(OperatorDec); p->emitWord($1); }
    | INC VAR           { $$ = p->emitWord(OperatorInc); p->emitWord($2); p->emitWord(Varpush); p->emitWord($2); }
    | DEC VAR           { $$ = p->emitWord(OperatorDec); p->emitWord($2); p->emitWord(Varpush); p->emitWord($2); }
    /* Inside brackets after a comma, or a blank with a name next: the next element's prefix form. */
    | SPINC VAR         { $$ = p->emitWord(OperatorInc); p->emitWord($2); p->emitWord(Varpush); p->emitWord($2); }
    | SPDEC VAR         { $$ = p->emitWord(OperatorDec); p->emitWord($2); p->emitWord(Varpush); p->emitWord($2); }
    | NUMBER            { $$ = p->emitNumber(p->numberRe, p->numberIm); }
    | STRING            { $$ = p->emitString(p->stringBuffer); }
    | CONSTANT          { $$ = p->emitWord(Varpush); p->emitWord($1); }
    | CLOCK             { $$ = p->emitWord(ClockOp); }
    | matrix
    | range %prec PIPE  { $$ = p->emitWord(StepVector); p->emitWord($1); }
    | expression TR     { $$ = p->emitWord(Transpose); }
    | expression CONJTR { $$ = p->emitWord(Transpose); p->emitWord(Conj); }
    | VARLP index       { $$ = p->emitWord(Varpush); p->emitWord($1); p->emitWord(Submatrix); }
    | expression PIPE FUNCT         { $$ = p->emitWord(Cmnd4); p->emitWord($3); }
    | expression PLUS expression    { $$ = p->emitWord(Add); }
    | expression MINUS expression   { $$ = p->emitWord(Sub); }
    | expression '*' expression     { $$ = p->emitWord(MatrixProduct); }
    | expression '/' expression     { $$ = p->emitWord(MatrixDivision); }
    | expression '^' expression     { $$ = p->emitWord(MatrixPower); }
    | expression '\\' expression    { $$ = p->emitWord(MatrixSolution); }
    | expression MLTP2 expression   { $$ = p->emitWord(Mul); }
    | expression DIV2 expression    { $$ = p->emitWord(Div); }
    | expression POW2 expression    { $$ = p->emitWord(ElementPower); }
    | expression BCKSLASH2 expression   { $$ = p->emitWord(LeftDivide); }
    | expression GT expression      { $$ = p->emitWord(Greater); }
    | expression GE expression      { $$ = p->emitWord(GreaterEqual); }
    | expression LT expression      { $$ = p->emitWord(Less); }
    | expression LE expression      { $$ = p->emitWord(LessEqual); }
    | expression EQ expression      { $$ = p->emitWord(Equal); }
    | expression NE expression      { $$ = p->emitWord(NotEqual); }
    | expression AND expression     { $$ = p->emitWord(And); }
    | expression OR expression      { $$ = p->emitWord(Or); }
    | expression SHFT expression    { $$ = p->emitWord(Shift); }
    | expression ROT expression     { $$ = p->emitWord(Rotate); }
    | lparen expression rparen      { $$ = $2; }
    | MINUS expression %prec UNIMINUS   { p->emitWord(Negate); $$ = $2; }
    | SPMINUS expression %prec UNIMINUS { p->emitWord(Negate); $$ = $2; }
    | PLUS expression %prec UNIMINUS    { $$ = $2; }
    | SPPLUS expression %prec UNIMINUS  { $$ = $2; }
    | NOT expression                    { p->emitWord(Not); $$ = $2; }
    | FNVARG lparen arguments rparen    { $$ = p->emitWord(Cmnd4); p->emitWord($1); p->emitWord($3); }
    | FUNCT lparen expression rparen    { $$ = p->emitWord(Cmnd4); p->emitWord($1); }
    | MRFUNCT lparen arguments rparen   { $$ = p->emitBuiltinCall($1, 0, $3); }
    | MRFUNCT                           { $$ = p->emitWord(Cmnd4); p->emitWord($1); p->emitWord(0); p->emitWord(0); }
    | FUNCTION_1PAR lparen arguments rparen { $$ = emitUserCall(p, $1, 1, $3); }
    | FUNCTION_1PAR                     { $$ = emitUserCall(p, $1, 1, 0); }
    | FUNCTION_MPAR lparen arguments rparen { $$ = emitUserCall(p, $1, 0, $3); }
    | FUNCTION_MPAR                     { $$ = emitUserCall(p, $1, 0, 0); }
    ;

%%

/* Reports the lowest-numbered token the state would accept, then ends the
   report; only the first report of a parse survives. */
static int yyreport_syntax_error(const yypcontext_t* ctx, YXParse* p) {
    yysymbol_kind_t expected[YYNTOKENS];
    int n = yypcontext_expected_tokens(ctx, expected, YYNTOKENS);
    int kindToToken[YYNTOKENS];
    for (int k = 0; k < YYNTOKENS; ++k) kindToToken[k] = -1;
    for (int t = 0; t <= YYMAXUTOK; ++t) {
        int k = YYTRANSLATE(t);
        if (k != YYSYMBOL_YYUNDEF && k >= 0 && k < YYNTOKENS && kindToToken[k] < 0) kindToToken[k] = t;
    }
    int lowest = -1;
    for (int i = 0; i < n; ++i) {
        int k = expected[i];
        if (k == YYSYMBOL_YYerror || k < 0 || k >= YYNTOKENS) continue;
        int t = k == YYSYMBOL_YYEOF ? 0 : kindToToken[k];
        if (t < 0) continue;
        if (lowest < 0 || t < lowest) lowest = t;
    }
    if (lowest >= 0) p->reportError(nullptr, YYParse::tokenText(lowest, p->tokenTextBuffer));
    p->reportError(nullptr, nullptr);
    ++p->errorCount;
    return 0;
}

int expressionParse(YXParse* p) {
    return exprparse(p);
}
