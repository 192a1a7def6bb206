// CodeCheck - whether an array of code words is well formed, before it runs.
//
// Code read from a file is outside input: a damaged array could name an opcode with no
// row, cut an operand off at its end, index past a symbol table or send a block outside
// the code. The check walks the array word by word with the operand layout that the
// opcode list gives each opcode, the way the run loop and the handlers read it, and
// reports the first fault and where it lies. File readers call it before code runs.
#pragma once

#include <cstdint>
#include <functional>

// The words an opcode reads from the code after its own word.
enum class OperandLayout : uint8_t {
    None,
    Symbol,           // a symbol word: >= 0 a global index, < 0 the local index -1 - word
    Word,             // one word of any value (a line number, a range's term count)
    Count,            // an argument count
    OutputsCount,     // the number of outputs wanted, then an argument count
    RealConstant,     // a double in two words
    ComplexConstant,  // two doubles in four words
    Text,             // a length, then that many character words
    CallWords,        // the callee's symbol word, outputs wanted, argument count
    Builtin,          // a global symbol word naming a built-in, then that built-in's operands
    IfBlock,          // body, next clause, else part, end; the condition follows
    WhileBlock,       // body, end; the condition follows
    ForBlock,         // range-not-empty flag, variable's symbol word, body, end, a spare word
    FevalCall,        // outputs wanted, argument count, then four spare words kept for the call
    Unchecked,        // no layout known: refused in code from outside
};

class CodeCheck {
public:
    enum class Fault {
        None,
        UnknownOpcode,     // a word that is neither an opcode with a row nor a control word
        CutOff,            // an operand lies past the end of the code
        SymbolOutOfRange,  // a symbol word outside its table
        BlockOutOfRange,   // a block or end word pointing outside the code
        TextOutOfRange,    // a text length past the code or below zero
        UnknownBuiltin,    // a built-in's symbol word that names no opcode with a layout
        Unchecked,         // an opcode whose operands cannot be checked
    };
    struct Result {
        Fault fault = Fault::None;
        int at = 0;  // the word that opens the faulty instruction
        bool ok() const { return fault == Fault::None; }
    };
    // The sizes of the tables symbol words index.
    struct Tables {
        int globalSymbols = 0;
        int localSymbols = 0;
    };
    // The opcode a global symbol word names as a built-in, or -1 when it names none.
    using BuiltinOf = std::function<int(int32_t symbolWord)>;

    // What a symbol word names where it stands.
    enum class SymbolUse { Variable, Script, Call, Builtin };
    // What a walk tells its caller: each instruction's first word (false ends the walk
    // there, not a fault) and each symbol word (false refuses it: SymbolOutOfRange). A
    // built-in's callee is looked up after its symbol word was visited, so a visitor may
    // rewrite the words it is shown.
    struct Visitor {
        std::function<bool(int at)> instruction;
        std::function<bool(int at, SymbolUse use)> symbol;
    };

    // The layout of an opcode's operands; Unchecked for numbers without a row.
    static OperandLayout layoutOf(int32_t opcode);
    // Walks words[0, size): each instruction's operands must lie within the code and
    // within their tables; control words are single words.
    static Result check(const int32_t* words, int size, const Tables& tables, const BuiltinOf& builtinOf);
    // The one walk over code by the operand layouts, which check, the library linker and
    // the tests share: operands within the code, blocks within it, texts whole.
    static Result walk(const int32_t* words, int size, const BuiltinOf& builtinOf, const Visitor& visit);
};
