/* The statement grammar: one top-level line per parse, code emitted while
   parsing. Token numbers are the symbol kinds of the tables, so the lexer
   hands a name's kind to the grammar unchanged. The parser is pure (its
   stacks live in the parse call) and reaches everything through the
   YYParse object, so engines on different threads compile independently.
   Both stacks hold 150 entries; deeper nesting is reported, not grown.

   The grammar keeps the conflicts of its description and resolves them the
   classic way: shift before reduce (a function name followed by '(' takes
   the argument list; a condition followed by ',' or an operator goes on),
   and the earlier rule first (a bare name or a call followed by a line end,
   ';' or ',' is a statement of its own, not an expression statement). */

%define api.pure full
%define api.prefix {stmt}
%define api.value.type {int}
%define parse.error custom
%define lr.default-reduction consistent
%parse-param {YYParse* p}
%lex-param {YYParse* p}

%code top {
/* Included before bison renames yylex and yyparse, which are also YYParse's method names. */
#include "engine/core/YYParse.h"
#include "engine/core/CodeWords.h"
}

%{

#define YYINITDEPTH 150
#define YYMAXDEPTH 150

static int stmtlex(int* value, YYParse* p) {
    int token = p->nextToken();
    *value = p->semanticValue;
    return token;
}

static void stmterror(YYParse* p, const char*) {
    // The only message bison raises itself under custom error reporting is
    // stack exhaustion.
    p->reportError("yacc stack overflow", nullptr);
}

using namespace CodeWords;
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
    : %empty        { p->emitWord(STOP); YYACCEPT; }
    | line          { p->emitWord(STOP); YYACCEPT; }
    ;

line
    : final_stmt
    | sep_stmts final_stmt
    ;

sep_stmts
    : sep_stmt
    | sep_stmts sep_stmt
    ;

lines
    : line
    | lines line
    ;

body
    : %empty
    | sep_stmts
    | lines
    | lines sep_stmts
    ;

final_stmt
    : stmt '\n'     { p->finishStatement('\n'); }
    | '\n'          { p->emitFollowingLine(); }
    ;

sep_stmt
    : stmt ';'      { p->finishStatement(';'); }
    | stmt ','      { p->finishStatement(','); }
    | ';'           { p->capture = 0; }
    | ','           { p->capture = 0; }
    ;

/* Each form records what its terminator has to add (YYParse::finishStatement). */
stmt
    : assignment    { p->pendStatement(YYParse::StmtAssignment, $1, 0); }
    | VAR           { p->pendStatement(YYParse::StmtBareName, $1, 0); }
    | call_stmt     { p->pendStatement(YYParse::StmtCall, 0, $1); }
    | expression    { p->pendStatement(YYParse::StmtExpression, 0, $1); }
    | command       { p->pendStatement(YYParse::StmtCommand, 0, 0); }
    | return_list   { p->pendStatement(YYParse::StmtReturnList, 0, 0); }
    | relation      { p->pendStatement(YYParse::StmtRelation, $1, 0); }
    ;

call_stmt
    : FUNCTION_MPAR lparen arguments rparen   { $$ = p->emitCall(Call, $1, 0, $3); }
    | FUNCTION_MPAR                           { $$ = p->emitCall(Function, $1, 0, 0); }
    ;

command
    : cmnd_word PARAMETERS      { p->noteCommand($1); p->emitString(p->stringBuffer); p->emitWord(Cmnd4); p->emitWord($1); }
    | CMND_FILE                 { p->emitLineNumber(p->currentLineNumber); p->emitWord(ProcedureFile); p->emitWord($1); }
    | bang PARAMETERS           { p->emitString(p->stringBuffer); p->emitWord(SystemCall); }
    | OPFUNCT lparen arguments rparen   { p->emitWord(Cmnd4); p->emitWord($1); p->emitWord($3); }
    | OPFUNCT                   { p->emitWord(CmndNoArg); p->emitWord($1); p->emitWord(0); }
    | FUNCTION_0PAR lparen arguments rparen   { p->emitCall(Call, $1, 0, $3); }
    | FUNCTION_0PAR             { p->emitCall(Function, $1, 0, 0); }
    | RETURN                    { p->emitWord(RETURNWORD); }
    | BREAK                     { p->emitWord(BREAKWORD); }
    | while_head condition cond_end body END
                                { p->endWhile($1, $3); }
    | if_head condition cond_end body elseif_clauses END
                                { p->endIf($1, $3, $5, 0); }
    | if_head condition cond_end body elseif_clauses else_head body END
                                { p->endIf($1, $3, $5, $6); }
    | for_head target_eq condition cond_end body END
                                { p->endFor($1, $2, $4); }
    ;

cmnd_word
    : CMND          { p->commandMode = 1; }
    ;

bang
    : '!'           { p->commandMode = 1; }
    ;

while_head
    : WHILE         { $$ = p->beginWhile(); }
    ;

if_head
    : IF            { $$ = p->beginIf(); }
    ;

for_head
    : FOR           { $$ = p->beginFor(); }
    ;

/* The STOP that ends a condition; its value is where the body starts. */
cond_end
    : %empty        { p->emitWord(STOP); $$ = p->codeIndex(); }
    ;

else_head
    : ELSE          { p->emitWord(STOP); $$ = p->codeIndex(); p->emitFollowingLine(); }
    ;

/* Value: header index of the last elseif, 0 when there is none. */
elseif_clauses
    : %empty        { $$ = 0; }
    | elseif_clauses elseif_head condition cond_end body
                    { $$ = p->endElseif($2, $4); }
    ;

elseif_head
    : ELSEIF        { $$ = p->beginElseif($0); }
    ;

condition
    : expression
    | expression ','
    ;

/* Value: the number of arguments (at least one). */
more_arguments
    : expression                        { $$ = 1; }
    | more_arguments ',' expression     { $$ = $1 + 1; }
    ;

arguments
    : %empty                    { $$ = 0; }
    | expression                { $$ = 1; }
    | arguments ',' expression  { $$ = $1 + 1; }
    ;

assignment
    : target_eq expression      { p->emitAssignment($1); $$ = $1; }
    | VAR ADDEQ expression      { p->emitOpAssignment($1, Add, false, false); $$ = $1; }
    | VAR SUBEQ expression      { p->emitOpAssignment($1, Add, true, false); $$ = $1; }
    | VAR MULEQ push_target expression  { p->emitOpAssignment($1, MatrixProduct, false, false); $$ = $1; }
    | VAR DIVEQ push_target expression  { p->emitOpAssignment($1, MatrixDivision, false, false); $$ = $1; }
    | VARLP index '=' expression    { p->emitElementAssignment($1); $$ = $1; }
    ;

relation
    : rel_target expression     { p->emitWord(Varpush); p->emitWord($1); p->emitWord(Assign); $$ = $1; }
    ;

rel_target
    : target REL    { $$ = p->acceptTarget($1); p->beginRelation($$); }
    ;

/* x *= e and x /= e compute x * e and x / e: x goes below e. */
push_target
    : %empty        { p->emitWord(Varpush); p->emitWord($-1); }
    ;

return_list
    : open row rbrack return_eq FUNCTION_MPAR lparen arguments rparen
                    { p->endReturnList($1, $6, Call, $5, $2, $7); }
    | open row rbrack return_eq MRFUNCT lparen arguments rparen
                    { p->endReturnList($1, $6, Cmnd4, $5, $2, $7); }
    /* A name compiled as a variable (unknown then): a call of what it means when it runs,
       with as many outputs as there are targets. */
    | open row rbrack return_eq VARLP lparen arguments rparen
                    { p->endReturnList($1, $6, Call, $5, $2, $7); }
    | open row rbrack return_eq VAR
                    { p->endReturnList($1, $4, Call, $5, $2, 0); }
    ;

/* The targets' row is complete at its '=': what it recorded is kept apart,
   since brackets among the call's arguments record rows of their own.
   Value: the code index after the targets' code. */
return_eq
    : '='           { p->keepReturnTargets(); $$ = p->codeIndex(); }
    ;

/* A name followed by = or := is a target whatever its kind. The name of a
   file that failed to compile becomes one only once its '=' is read, so
   anywhere else its compile error stands. */
target_eq
    : target '='    { $$ = p->acceptTarget($1); }
    ;

target
    : VAR               { $$ = p->targetIndex(VAR, $1); }
    | FUNCTION_MPAR     { $$ = p->targetIndex(FUNCTION_MPAR, $1); }
    | FUNCTION_0PAR     { $$ = p->targetIndex(FUNCTION_0PAR, $1); }
    | UNDEF_FUNCTION    { $$ = p->targetIndex(UNDEF_FUNCTION, $1); }
    | CMND_FILE         { $$ = p->targetIndex(CMND_FILE, $1); }
    | FUNCT             { $$ = p->targetIndex(FUNCT, $1); }
    | OPFUNCT           { $$ = p->targetIndex(OPFUNCT, $1); }
    | MRFUNCT           { $$ = p->targetIndex(MRFUNCT, $1); }
    | FNVARG            { $$ = p->targetIndex(FNVARG, $1); }
    | CONSTANT          { $$ = p->targetIndex(CONSTANT, $1); }
    | NEWTARGET         { $$ = p->targetIndex(NEWTARGET, $1); }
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

/* Value: the code index at the bracket. */
open
    : lbrack
    | lbrack '\n'   { p->emitFollowingLine(); }
    ;

matrix
    : open row rbrack       { $$ = p->emitWord(RowConcat); p->emitWord($2); }
    | open rows rbrack      { $$ = p->emitWord(ColConcat); p->emitWord($2); }
    | open rbrack           { $$ = p->emitWord(PushEmpty); }
    ;

/* Value: the number of elements. */
row
    : element           { $$ = 1; p->recordRowElement(1); }
    | row element       { $$ = $1 + 1; p->recordRowElement($$); }
    ;

element
    : expression
    | CMND_FILE         { p->emitWord(Varpush); $$ = p->emitWord(p->localizeName($1)); }
    | FUNCTION_0PAR     { p->emitWord(Varpush); $$ = p->emitWord(p->localizeName($1)); }
    ;

/* Value: the number of rows. */
rows
    : row                   { p->emitWord(RowConcat); p->emitWord($1); $$ = 1; }
    | rows_ended row        { p->emitWord(RowConcat); p->emitWord($2); $$ = $1 + 1; }
    ;

rows_ended
    : rows ';'
    | rows ';' '\n'         { p->emitFollowingLine(); }
    | rows '\n'             { p->emitFollowingLine(); }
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
    : VAR               { $$ = p->emitVariable($1); }
    | VAR INC           { $$ = p->emitIncrement($1, OperatorInc, true); }
    | VAR DEC           { $$ = p->emitIncrement($1, OperatorDec, true); }
    | INC VAR           { $$ = p->emitIncrement($2, OperatorInc, false); }
    | DEC VAR           { $$ = p->emitIncrement($2, OperatorDec, false); }
    /* Inside brackets after a comma, or a blank with a name next: the next element's prefix form. */
    | SPINC VAR         { $$ = p->emitIncrement($2, OperatorInc, false); }
    | SPDEC VAR         { $$ = p->emitIncrement($2, OperatorDec, false); }
    | NUMBER            { $$ = p->emitNumber(p->numberRe, p->numberIm); }
    | STRING            { $$ = p->emitString(p->stringBuffer); }
    | CONSTANT          { $$ = p->emitWord(Vareval); p->emitWord($1); }
    /* A constant's name indexed: the variable of that name when one holds a value as the
       statement runs (stored by eval, a script or load meanwhile), else the constant. */
    | CONSTANT index    { $$ = p->emitConstantIndex($1); }
    | CLOCK             { $$ = p->emitWord(ClockOp); }
    | matrix
    | range %prec PIPE  { $$ = p->emitWord(StepVector); p->emitWord($1); }
    | expression TR     { $$ = p->emitWord(Transpose); }
    | expression CONJTR { $$ = p->emitWord(Transpose); p->emitWord(Conj); }
    | VARLP index       { $$ = p->emitSubmatrix($1); }
    /* A name compiled as a variable with no subscripts or more than two: a call of what
       the name means when it runs (a library's function loaded meanwhile, say). */
    | VARLP lparen rparen   { $$ = p->emitNamedCall($1, 0); }
    | VARLP lparen expression ',' expression ',' more_arguments rparen
                        { $$ = p->emitNamedCall($1, $7 + 2); }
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
    | FNVARG                            { $$ = p->emitWord(CmndNoArg); p->emitWord($1); p->emitWord(0); }
    | FUNCT lparen expression rparen    { $$ = p->emitWord(Cmnd4); p->emitWord($1); }
    | FUNCT                             { $$ = p->emitWord(Cmnd101); p->emitWord($1); }
    | MRFUNCT lparen arguments rparen   { $$ = p->emitBuiltinCall($1, 0, $3); }
    | MRFUNCT                           { $$ = p->emitWord(CmndNoArg); p->emitWord($1); p->emitWord(0); p->emitWord(0); }
    | FUNCTION_MPAR lparen arguments rparen { $$ = p->emitCall(Call, $1, 1, $3); }
    | FUNCTION_MPAR                     { $$ = p->emitCall(Function, $1, 1, 0); }
    ;

%%

/* Reports the lowest-numbered token the state would accept, then ends the
   report; only the first report of a parse survives. */
static int yyreport_syntax_error(const yypcontext_t* ctx, YYParse* p) {
    yysymbol_kind_t expected[YYNTOKENS];
    int n = yypcontext_expected_tokens(ctx, expected, YYNTOKENS);
    // Map symbol kinds back to token numbers.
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

int statementParse(YYParse* p) {
    return stmtparse(p);
}
