// The lexer of YYParse: line reader, token loop, name classification and the
// compile-time registration of .m files found on the search list.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "common/NumoFile.h"

#include "engine/core/ErrorMessages.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"
#include "engine/core/YYParse.h"
#include "engine/core/YFParse.h"
#include "engine/core/YPParse.h"

namespace {

// Character 26 (Ctrl-Z) counts as a blank for the lexer and is skipped before a file's first word.
constexpr int ctrlZ = 26;
// Codes passed to hostCommand when a function-file compile begins and ends in
// compileFunctionSource; the two below go to notifyPhase, only while statement notification is on.
constexpr int hostCompileStart = 53;
constexpr int hostCompileEnd = 54;
constexpr int phaseCompileStart = 4;
constexpr int phaseCompileEnd = 5;

// ASCII-only tests that do not depend on the process locale, so a name is always letters, digits
// and underscores.
bool isLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isNameChar(int c) { return isLetter(c) || isDigit(c) || c == '_'; }

}  // namespace

// --- line reader ---

const char* YYParse::readLine() {
    // Without a line source, the buffer's present content is normalised and made current as it
    // stands.
    if (lineSource_ != nullptr) {
        // The source is called twice per line: first with a null buffer, answering the number of
        // the line it will deliver, then with the buffer, answering its length.
        int number = lineSource_(nullptr, lineContext_);
        currentLineNumber = number;
        // The host gets a 512-byte buffer; the guard bytes behind it stay ours.
        std::memset(line_, 0, sizeof line_);
        int length = lineSource_(line_, lineContext_);
        // A length of 0 or less ends the source for good: sourceEnded_ stays set, and the emptied
        // buffer makes tokenLoop answer TOK_END.
        if (length <= 0) {
            sourceEnded_ = true;
            line_[0] = 0;
            lineLength_ = 0;
            position_ = 0;
            return nullptr;
        }
        // A line is too long when the source reports 512 or more characters or leaves no NUL in
        // the first 512 bytes; for example, 511 characters pass and 512 are refused.
        if (length > lineChars - 1 || strnlen(line_, lineChars) >= size_t(lineChars)) {
            // Over-long line: cut it for the report and stop the parse with an error.
            line_[lineChars - 1] = 0;
            acceptLine();
            tokenStart_ = 0;
            position_ = 0;
            reportSyntaxError("Line too long !", nullptr);
            // The refused line is emptied, so none of its tokens compile, and the null answer
            // makes the token loop end the parse.
            line_[0] = 0;
            lineLength_ = 0;
            return nullptr;
        }
    }
    return acceptLine();
}

const char* YYParse::acceptLine() {
    // A NUL is forced at lineChars so strlen stays within the buffer, leaving three bytes for CR,
    // LF and the terminator.
    line_[lineChars] = 0;
    size_t n = std::strlen(line_);
    // Every line ends in CR LF from here on.
    if (n == 0) {
    } else if (n >= 2 && line_[n - 2] == '\r' && line_[n - 1] == '\n') {
    } else if (line_[n - 1] == '\n') {
        line_[n - 1] = '\r';
        line_[n++] = '\n';
    } else if (line_[n - 1] == '\r') {
        line_[n++] = '\n';
    } else {
        line_[n++] = '\r';
        line_[n++] = '\n';
    }
    line_[n] = 0;
    // The copy includes the NUL; the static_assert guarantees that the engine's buffer holds any
    // line accepted here.
    if (showsCurrentLine() && engine_ != nullptr) {
        static_assert(sizeof(QalixProgram::currentLineText) >= lineBufferBytes,
                      "the shown line holds every accepted line");
        std::memcpy(engine_->currentLineText, line_, n + 1);
    }
    position_ = 0;
    tokenStart_ = 0;
    lineLength_ = int32_t(n);
    return line_;
}

// Null or empty text answers false, but text of only blanks and line ends answers true. Otherwise
// the first other character decides: "  % x" is a comment line, while " x" is not.
bool YYParse::isBlankLine(const char* text) {
    if (text == nullptr || text[0] == 0) return false;
    for (const char* s = text; *s != 0; ++s) {
        if (*s == ' ' || *s == '\t' || *s == '\r' || *s == '\n') continue;
        return *s == '%';
    }
    return true;
}

// Lines are consumed from the file's present position until the first line that is not a comment.
// Only a '%' or '#' in the first column marks a comment here, so an indented comment counts as the
// first line.
bool YYParse::isFunctionFile(NumoFile& file) {
    char buf[lineChars + 1];
    for (;;) {
        if (file.atEnd()) return false;
        // Over-long lines are read whole, so the rest of a comment never poses as the first line.
        bool tooLong = false;
        int n = YPParse::readSourceLine(file, buf, &tooLong);
        // An empty read at the end of the file means "not a function file". Any other failed read
        // is recorded in the engine with the file's name, and loadFunctionFile then sees the error
        // code and answers LoadFailed.
        if (n <= 0) {
            if (file.atEnd()) return false;
            // A read failure before the end of the file.
            engine_->setDetail(file.name());
            engine_->setErrorCode(errorFileReadWrite);
            return false;
        }
        if (buf[0] == '%' || buf[0] == '#') continue;
        const char* s = buf;
        while (*s == ' ' || *s == '\t' || *s == '\r' || *s == ctrlZ) ++s;
        // The comparison ignores case and checks only eight characters, so any line that begins
        // with those letters, such as "FUNCTION y=f(x)", qualifies.
        return strncasecmp(s, "function", 8) == 0;
    }
}

// --- token loop ---

bool YYParse::isBlank(int c) const {
    // In a matrix context, a comma separates elements and is skipped like a blank. tokenLoop notes
    // it in commaBefore_ for opensElement.
    return c == ' ' || c == '\t' || c == '\r' || c == ctrlZ || (c == ',' && matrixContext_ != 0);
}

int YYParse::yylex() {
    // Tokens that carry no value reach the grammar with 0.
    semanticValue = 0;
    return tokenLoop();
}

int YYParse::tokenLoop() {
    // commaBefore_ describes only the commas skipped before this one token.
    commaBefore_ = false;
    for (;;) {
        // At the end of a line, the next line is pulled; this is how blocks and continued
        // statements span lines. A null line ends the token stream.
        if (position_ >= lineLength_) {
            if (readLine() == nullptr) {
                tokenStart_ = position_;
                return TOK_END;
            }
            continue;
        }
        tokenStart_ = position_;
        int c = static_cast<unsigned char>(line_[position_++]);
        // In command mode, the character just read starts the parameter text, so scanParameters
        // begins at tokenStart_ and keeps any leading blanks.
        if (commandMode != 0) return scanParameters();
        if (isBlank(c)) {
            commaBefore_ = commaBefore_ || c == ',';
            continue;
        }
        // A run of "..", or "...", followed only by blanks up to the line end continues the
        // statement on the next line. Otherwise the dots are lexed as operators.
        if (c == '.' && line_[position_] == '.' && skipContinuation()) continue;
        if (isLetter(c) || c == '_') return scanName();
        // ".5" reads as a number, while a '.' before anything other than a digit goes to
        // scanOperator.
        if (isDigit(c) || (c == '.' && isDigit(static_cast<unsigned char>(line_[position_])))) return scanNumber();
        // A quote directly after a name character, ')', ']' or another quote is a transpose
        // ("a'"). After anything else, as in "x = 'ab'", it opens a string.
        if (c == '\'') {
            int before = tokenStart_ > 0 ? static_cast<unsigned char>(line_[tokenStart_ - 1]) : 0;
            bool transpose =
                tokenStart_ > 0 && (isNameChar(before) || before == ')' || before == ']' || before == '\'');
            if (!transpose) return scanString();
        }
        return scanOperator(c);
    }
}

// The text runs up to ',', ';', '%' or the line end, and the terminator is left for the next
// token. Empty text becomes a single blank so the grammar always receives something. Clearing
// commandMode returns the next token to normal lexing.
int YYParse::scanParameters() {
    int start = tokenStart_;
    int p = start;
    while (p < lineLength_) {
        char c = line_[p];
        if (c == ',' || c == ';' || c == '\r' || c == '\n' || c == '%') break;
        ++p;
    }
    stringBuffer.assign(line_ + start, size_t(p - start));
    if (stringBuffer.empty()) stringBuffer = " ";
    position_ = p;
    commandMode = 0;
    return TOK_PARAMETERS;
}

// Moving position_ to lineLength_ drops the rest of the line, so tokenLoop reads the next one. "a
// .. b" answers false and leaves position_ unchanged.
bool YYParse::skipContinuation() {
    // position_ stands on the second dot.
    int p = position_ + 1;
    if (line_[p] == '.') ++p;
    while (line_[p] == ' ' || line_[p] == '\t') ++p;
    if (line_[p] != '\r' && line_[p] != '\n') return false;
    position_ = lineLength_;
    return true;
}

// Names longer than 50 characters are cut to their first 50, so two names that agree that far are
// the same name. The trailing blanks are consumed, so "f (x)" is classified as followed by a
// parenthesis.
int YYParse::scanName() {
    int start = tokenStart_;
    while (isNameChar(static_cast<unsigned char>(line_[position_]))) ++position_;
    int length = position_ - start;
    if (length > maxNameLength) length = maxNameLength;
    char name[maxNameLength + 1];
    std::memcpy(name, line_ + start, size_t(length));
    name[length] = 0;
    while (line_[position_] == ' ' || line_[position_] == '\t' || line_[position_] == '\r' || line_[position_] == ctrlZ)
        ++position_;
    return classifyName(name, line_[position_] == '(');
}

// Resolution order: first names stored earlier in this line (global table only), then the table,
// which may load a .m file. An unknown name is revived from a cleared entry or entered as a new
// variable. Every other entry answers its kind as the token.
int YYParse::classifyName(const char* name, bool followedByParen) {
    SymbolTable* table = lookupTable();
    if (table == nullptr) return TOK_ERROR;
    if (!lineTargets_.empty() && table == engine_->globalTable.get()) {
        // Stored earlier in this line: the variable (a read before the store finds it
        // without a value, and then means what the name meant before, when it runs).
        if (const int index = lineTarget(table->makeKey(name))) {
            semanticValue = index;
            return followedByParen ? TOK_VARLP : TOK_VAR;
        }
    }
    SymbolEntry* entry = nullptr;
    LookupResult r = lookupName(name, table, &entry);
    if (r == LoadFailed) return TOK_NEWTARGET;
    if (r == Failed) return TOK_ERROR;
    if (entry == nullptr) {
        entry = table->reviveCleared(name);
        // (A keyboard line held in a function: a name of that call's own.)
        if (entry == nullptr) entry = engine_->enterVariable(table, name);
        if (entry == nullptr) return TOK_ERROR;
    }
    semanticValue = entry->index;
    int kind = entry->kind;
    if (SymbolEntry::isVariableKind(kind)) return followedByParen ? TOK_VARLP : TOK_VAR;
    // Inside brackets, a script, an OPFUNCT or a zero-parameter function name is read as a
    // variable, with the index that localizeName answers.
    if (inBrackets_ != 0 &&
        (kind == SymbolEntry::CMND_FILE || kind == SymbolEntry::OPFUNCT || kind == SymbolEntry::FUNCTION_0PAR)) {
        semanticValue = localizeName(entry->index);
        return TOK_VAR;
    }
    return kind;
}

// The grammar is digits, an optional fraction and an optional exponent; "1.5e3" gives 1500. "2e"
// or "2e+" is a syntax error, reported with position_ after the sign.
int YYParse::scanNumber() {
    int start = tokenStart_;
    int p = start;
    while (isDigit(line_[p])) ++p;
    if (line_[p] == '.') {
        ++p;
        while (isDigit(line_[p])) ++p;
    }
    if (line_[p] == 'e' || line_[p] == 'E') {
        int q = p + 1;
        if (line_[q] == '+' || line_[q] == '-') ++q;
        if (!isDigit(line_[q])) {
            position_ = q;
            reportSyntaxError("Incorrect numeric format !", nullptr);
            return TOK_ERROR;
        }
        while (isDigit(line_[q])) ++q;
        p = q;
    }
    double value = 0.0;
    // from_chars reads in the C locale whatever the process locale is; it
    // refuses a leading '.', so such numbers are read with a 0 in front.
    std::string text(line_ + start, size_t(p - start));
    if (text[0] == '.') text.insert(text.begin(), '0');
    auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    // On this error from_chars leaves value untouched, so strtod supplies the result.
    if (res.ec == std::errc::result_out_of_range) {
        // Too large is infinity, too small is zero, as the C conversion gives them.
        value = std::strtod(text.c_str(), nullptr);
    }
    position_ = p;
    numberRe = value;
    numberIm = 0.0;
    // A suffix letter is consumed. i and j make the value imaginary. d and r make a unit-magnitude
    // complex number at that angle, in degrees (atan2(1,1)/45 is pi/180) or in radians. So "90d"
    // is about 0+1i, and "2d" also has magnitude 1.
    switch (line_[p]) {
    case 'i':
    case 'j':
    case 'I':
    case 'J':
        numberRe = 0.0;
        numberIm = value;
        ++position_;
        break;
    case 'd':
    case 'D': {
        double a = value * std::atan2(1.0, 1.0) / 45.0;
        numberRe = std::cos(a);
        numberIm = std::sin(a);
        ++position_;
        break;
    }
    case 'r':
    case 'R':
        numberRe = std::cos(value);
        numberIm = std::sin(value);
        ++position_;
        break;
    default:
        break;
    }
    return TOK_NUMBER;
}

// A doubled quote stands for one quote, so 'it''s' reads as it's. Reaching the line end before a
// closing quote is a syntax error.
int YYParse::scanString() {
    stringBuffer.clear();
    int p = position_;
    for (;;) {
        char c = line_[p];
        if (c == '\n' || c == 0) {
            position_ = p;
            reportSyntaxError("Missing quote in string !\n", nullptr);
            return TOK_ERROR;
        }
        if (c == '\'') {
            if (line_[p + 1] == '\'') {
                stringBuffer += '\'';
                p += 2;
                continue;
            }
            position_ = p + 1;
            return TOK_STRING;
        }
        stringBuffer += c;
        ++p;
    }
}

// The next character is consumed only when it matches; its place in next picks the token, so '*'
// then '=' gives TOK_MULEQ. No more than five alternatives are tried.
int YYParse::lookAhead(const char* next, const int* tokens, int dflt) {
    char c = line_[position_];
    for (int k = 0; next[k] != 0 && k < 5; ++k) {
        if (c == next[k]) {
            ++position_;
            return tokens[k];
        }
    }
    return dflt;
}

int YYParse::scanOperator(int c) {
    switch (c) {
    // Outside a string, '%' or '#' drops the rest of the line as a comment, and like a line end it
    // answers the newline token.
    case '%':
    case '#':
    case '\n':
        position_ = lineLength_;
        return TOK_NEWLINE;
    case '&': {
        static constexpr int t[] = {TOK_AND};
        return lookAhead("&", t, TOK_AND);
    }
    case '|': {
        static constexpr int t[] = {TOK_OR};
        return lookAhead("|", t, TOK_OR);
    }
    // Only a quote that tokenLoop judged to be a transpose reaches this case.
    case '\'':
        return TOK_CONJTR;
    case '*': {
        static constexpr int t[] = {TOK_MLTP2, TOK_MULEQ};
        return lookAhead("*=", t, '*');
    }
    case '+': {
        static constexpr int t[] = {TOK_INC, TOK_ADDEQ};
        const int token = lookAhead("+=", t, signForm() ? TOK_SPPLUS : TOK_PLUS);
        // A "++" that begins the next bracket element becomes the prefix token TOK_SPINC.
        return token == TOK_INC && opensElement() ? TOK_SPINC : token;
    }
    case '-': {
        // "->" is TOK_PIPE, "--" is TOK_DEC and "-=" is TOK_SUBEQ. A lone '-' after a blank, comma
        // or tab inside brackets is a sign, so "[1 -2]" holds two elements.
        static constexpr int t[] = {TOK_PIPE, TOK_DEC, TOK_SUBEQ};
        const int token = lookAhead(">-=", t, signForm() ? TOK_SPMINUS : TOK_MINUS);
        return token == TOK_DEC && opensElement() ? TOK_SPDEC : token;
    }
    case '.': {
        // ".*", "./", ".^", ".'" and ".\" are element-wise operators; a '.' followed by anything
        // else answers '.' itself.
        static constexpr int t[] = {TOK_MLTP2, TOK_DIV2, TOK_POW2, TOK_TR, TOK_BCKSLASH2};
        return lookAhead("*/^'\\", t, '.');
    }
    case '/': {
        static constexpr int t[] = {TOK_DIV2, TOK_DIVEQ};
        return lookAhead("/=", t, '/');
    }
    case ':': {
        static constexpr int t[] = {TOK_REL};
        return lookAhead("=", t, ':');
    }
    // "<>" is TOK_ROT and "<=" is TOK_LE; likewise ">>" is TOK_SHFT and ">=" is TOK_GE below.
    case '<': {
        static constexpr int t[] = {TOK_ROT, TOK_LE};
        return lookAhead(">=", t, TOK_LT);
    }
    case '=': {
        static constexpr int t[] = {TOK_EQ};
        return lookAhead("=", t, '=');
    }
    case '>': {
        static constexpr int t[] = {TOK_SHFT, TOK_GE};
        return lookAhead(">=", t, TOK_GT);
    }
    case '~': {
        static constexpr int t[] = {TOK_NE};
        return lookAhead("=", t, TOK_NOT);
    }
    case ';':
        // A ';' gets the row treatment only inside brackets in a matrix context.
        if (inBrackets_ != 0 && matrixContext_ != 0) return semicolonInBrackets();
        return ';';
    default:
        return c;
    }
}

// Outside a matrix context, or at the first column, '+' and '-' are always binary.
bool YYParse::signForm() const {
    if (matrixContext_ == 0 || tokenStart_ == 0) return false;
    char before = line_[tokenStart_ - 1];
    return before == ' ' || before == ',' || before == '\t';
}

// Examples: in "[a, ++b]" the comma makes the "++" a prefix, and "[a ++b]" is a prefix by the name
// that follows, while "[b ++]" stays postfix.
bool YYParse::opensElement() const {
    if (matrixContext_ == 0) return false;
    // A comma ends the element before it, so what follows it begins the next one.
    if (commaBefore_) return true;
    if (!signForm()) return false;
    // After a blank only with a name to increment: `[b ++]` stays b's postfix form.
    int p = position_;
    while (line_[p] == ' ' || line_[p] == '\t') ++p;
    const int c = static_cast<unsigned char>(line_[p]);
    return isLetter(c) || c == '_';
}

// Blanks, and whole comment or blank lines, are skipped. If ']' follows, the ';' is swallowed and
// ']' answered with tokenStart_ on it, so "[1 2;]" has one row. If the source ends first, the
// answer is ';'.
int YYParse::semicolonInBrackets() {
    // A ';' before ']' (also across blank and comment lines) starts no empty row.
    for (;;) {
        while (position_ < lineLength_ && isBlank(static_cast<unsigned char>(line_[position_]))) ++position_;
        char c = position_ < lineLength_ ? line_[position_] : '\n';
        if (c == '%' || c == '#' || c == '\n') {
            position_ = lineLength_;
            if (readLine() == nullptr) return ';';
            continue;
        }
        if (c == ']') {
            tokenStart_ = position_;
            ++position_;
            return ']';
        }
        return ';';
    }
}

// --- name resolution ---

SymbolTable* YYParse::lookupTable() const {
    // Keyboard lines (mode 1) look names up in the running function's table when one exists;
    // otherwise the global table is used.
    if (engine_ == nullptr) return nullptr;
    return lookupMode_ == 1 && engine_->currentTable != nullptr ? engine_->currentTable : engine_->globalTable.get();
}

// A name found in a function's table is final. In the global table, an undefined entry or an
// uncompiled function makes its file load. If the name is not found, the table's autoLoad setting
// decides whether files are tried at all.
YYParse::LookupResult YYParse::lookupName(const char* name, SymbolTable* table, SymbolEntry** entry) {
    *entry = nullptr;
    SymbolTable* global = engine_->globalTable.get();
    if (table == nullptr) table = lookupTable();
    SymbolEntry* found = table->find(name, 0);
    if (found != nullptr && table != global) {
        *entry = found;
        return Found;
    }
    if (found != nullptr) {
        bool uncompiled = found->isUncompiledFunction();
        if (found->kind != SymbolEntry::UNDEF && !uncompiled) {
            *entry = found;
            return Found;
        }
        // While the file loads, an undefined entry of that name is passed over.
        uint32_t hidden = found->flags & SymbolEntry::REMOVED;
        // An uncompiled function stays visible, because loadFunctionFile finds it through
        // findFunction in order to compile it.
        if (!uncompiled) found->flags |= SymbolEntry::REMOVED;
        SymbolEntry* loaded = nullptr;
        LookupResult r = loadFunctionFile(name, &loaded);
        found->flags = (found->flags & ~uint32_t(SymbolEntry::REMOVED)) | hidden;
        if (r == LoadFailed || r == Failed) return r;
        if (loaded == nullptr && !uncompiled) {
            // A variable without a value beside a function entered since (a module's): the
            // name means the function.
            SymbolEntry* fn = global->findFunction(name, 1);
            if (fn != nullptr && fn != found && SymbolEntry::isCompiledFunctionKind(fn->kind)) loaded = fn;
        }
        *entry = loaded != nullptr ? loaded : found;
        return Found;
    }
    if (table->autoLoad() == 0) return NotFound;
    // For keyboard lines, a global entry that is not a variable, such as a function, wins before
    // any file is tried.
    if (lookupMode_ == 1) {
        SymbolEntry* g = global->find(name, 0);
        if (g != nullptr && !SymbolEntry::isVariableKind(g->kind)) {
            *entry = g;
            return Found;
        }
        if (global->autoLoad() == 0) return NotFound;
    }
    SymbolEntry* loaded = nullptr;
    LookupResult r = loadFunctionFile(name, &loaded);
    if (r != Found) return r;
    *entry = loaded;
    return loaded != nullptr ? Found : NotFound;
}

// The name is copied and cut to maxNameLength. An uncompiled function compiles from its entry's
// record (null file). A function file found on the search list compiles now. Any other program
// file is registered as a script.
YYParse::LookupResult YYParse::loadFunctionFile(const char* rawName, SymbolEntry** entry) {
    *entry = nullptr;
    char name[maxNameLength + 1];
    std::snprintf(name, sizeof name, "%s", rawName);
    SymbolTable* global = engine_->globalTable.get();

    SymbolEntry* known = global->findFunction(name, 1);
    if (known != nullptr && known->isUncompiledFunction()) return compileFunctionSource(name, nullptr, entry);

    if (global->findProgramFile(name) == 0) return NotFound;
    const SymbolTable::ProgramFile* record = global->programFile(name);
    if (record == nullptr) return NotFound;
    NumoFile file;
    file.setName(record->path.c_str());
    file.setMode("rb");
    // Only a regular file is a program file, whatever the scan saw under its name.
    if (file.openRegular() == nullptr) return NotFound;

    if (isFunctionFile(file)) return compileFunctionSource(name, &file, entry);
    file.close();
    // A read error set by isFunctionFile makes the name a failed load instead of a script.
    if (engine_->errorCode != 0) return LoadFailed;

    // A script: registered now, compiled when it runs.
    SymbolEntry* script = global->install(name, SymbolEntry::CMND_FILE, 0);
    if (script == nullptr) return Failed;
    // When notification is on, scripts registered at this point are marked DEBUGGABLE.
    if (engine_->statementNotify != 0) script->flags |= SymbolEntry::DEBUGGABLE;
    global->setSourceFile(script->index, record->path);
    *entry = script;
    return Found;
}

YYParse::LookupResult YYParse::compileFunctionSource(const char* name, NumoFile* file, SymbolEntry** entry) {
    // Once the start command is sent, every return path below also sends the end command.
    engine_->hostCommand(hostCompileStart);
    if (engine_->statementNotify != 0) engine_->notifyPhase(name, phaseCompileStart);
    int compiled = compileFunction(name, file);
    // -1 means this engine cannot compile function files, so the name is treated as unknown and
    // classifyName makes it a variable.
    if (compiled < 0) {
        if (file != nullptr) file->close();
        engine_->hostCommand(hostCompileEnd);
        return NotFound;
    }
    if (file != nullptr) file->close();
    SymbolEntry* fn = engine_->globalTable->findFunction(name, 1);
    if (engine_->statementNotify != 0) engine_->notifyPhase(name, phaseCompileEnd);
    engine_->hostCommand(hostCompileEnd);
    if (fn == nullptr) return NotFound;
    // Success needs a positive answer, a function kind and no engine error. The file's path is
    // then set as the entry's source.
    if (compiled > 0 && (fn->kind == SymbolEntry::FUNCTION_MPAR || fn->kind == SymbolEntry::FUNCTION_0PAR) &&
        engine_->errorCode == 0) {
        if (file != nullptr) engine_->globalTable->setSourceFile(fn->index, file->name());
        *entry = fn;
        return Found;
    }
    // The compile failed: the entry keeps no value and the name is remembered for a target.
    fn->releaseValue();
    // The failed entry is passed over from now on, so the next use loads the file again.
    if (fn->kind >= SymbolEntry::FUNCTION_MPAR && fn->kind <= SymbolEntry::UNDEF_FUNCTION) {
        fn->kind = SymbolEntry::UNDEF_FUNCTION;
        fn->flags |= SymbolEntry::REMOVED;
    }
    // nameBuffer_ keeps the name for installNewTarget when classifyName answers TOK_NEWTARGET.
    std::snprintf(nameBuffer_, sizeof nameBuffer_, "%s", name);
    return LoadFailed;
}

// By default YFParse::compile does the work; derived parsers override this method.
int YYParse::compileFunction(const char* name, NumoFile* file) { return YFParse::compile(engine_, name, file); }
