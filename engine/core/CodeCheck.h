// CodeCheck - whether an array of code words is sound, before it runs.
//
// Code read from a file is outside input: a damaged array could name an opcode with no
// row, cut an operand off at its end, index past a symbol table, send a block outside
// the code or into itself, or leave the operand stack out of balance, so that a function
// returns leaving cells of its own behind. Two passes decide, both from the opcode list
// (Opcodes.def), which gives every opcode its operand layout and its stack effect:
//
// - the walk steps through the whole array word by word with the operand layouts, the
//   way the run loop and the handlers read it; where it lands are the word boundaries;
// - the verification then follows the code the way the run loop runs it: a run of
//   instructions up to a control word, each block's parts (condition, bodies, else part,
//   range) as runs of their own strictly inside the block, the block's end word where
//   the run goes on. It keeps an abstract operand stack (values, names, index-form
//   markers) and requires every part to end at the depth its rule gives (a condition one
//   above its start, a body where it began), never taking below the depth it started at
//   (a function's frame base is 0), every count within what the stack holds and the
//   limits, block words on word boundaries inside their block, no word reached by two
//   parts, and every symbol word naming what its use needs (an assignment's target is a
//   variable, a call's callee a function).
//
// File readers call verify() before anything of the file is merged.
#pragma once

#include <cstdint>
#include <functional>

// The words an opcode reads from the code after its own word.
enum class OperandLayout : uint8_t {
    None,
    Symbol,           // a symbol word: >= 0 a global index, < 0 the local index -1 - word
    Word,             // one word of any value (a line number)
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

// What an instruction does to the operand stack when it runs without an error: the cells
// it takes and the cells it leaves. Numbers from 0 up are fixed counts; the names below
// are read from the instruction or follow a rule of their own.
namespace StackEffect {
// Takes: the instruction's argument count (of its Count, OutputsCount, FevalCall or
// CallWords operands).
constexpr int8_t counted = -1;
// Takes a variable (on top) and the value under it (assign).
constexpr int8_t assignTop = -2;
// Takes a value (on top) and the variable under it (assign, value first).
constexpr int8_t assignUnder = -3;
// Takes a variable, the value under it, an index-form marker and the subscripts it names.
constexpr int8_t elementAssign = -4;
// Takes a variable, an index-form marker, its subscripts and the value under them.
constexpr int8_t elementAssignList = -5;
// Takes a value, an index-form marker and its subscripts (an indexed read).
constexpr int8_t indexed = -6;
// Takes a name queued for display.
constexpr int8_t shown = -7;
// Leaves: the outputs wanted, at least one.
constexpr int8_t wanted = -8;
// Leaves: what a call of a user function leaves (its outputs wanted; for none, the one
// value the code after it assigns to ans, else nothing).
constexpr int8_t returned = -9;
// Leaves an index-form marker that names 0, 1 or 2 subscripts.
constexpr int8_t subscripts0 = -10;
constexpr int8_t subscripts1 = -11;
constexpr int8_t subscripts2 = -12;
// Whatever the dispatched built-in's row gives (cmnd4, cmnd_noarg).
constexpr int8_t dispatched = -13;
// No effect the verification can follow: refused in code from outside.
constexpr int8_t irregular = -14;
}  // namespace StackEffect

// One opcode's row of the list, as the checks read it.
struct OpcodeCode {
    OperandLayout operands;
    int8_t pops;
    int8_t pushes;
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
        Unchecked,         // an opcode whose operands or stack effect cannot be checked
        BlockMisplaced,    // a block word not on an instruction strictly inside its block
        Unended,           // a part of the code reaching its block's end without a control word
        Overlap,           // a word that two parts of the code both run
        TooDeep,           // blocks nested deeper than the parsers nest them
        StackUnderflow,    // an instruction taking more than its part of the stack holds
        Unbalanced,        // a part ending at another depth than its rule gives
        CountOutOfRange,   // an argument or output count outside the stack or the limits
        WrongKind,         // a symbol word naming what its use cannot take
        WrongOperand,      // an index-form marker where a value goes, or the reverse
    };
    struct Result {
        Fault fault = Fault::None;
        int at = 0;  // the word that opens the faulty instruction
        bool ok() const { return fault == Fault::None; }
    };
    // The opcode a global symbol word names as a built-in, or -1 when it names none.
    using BuiltinOf = std::function<int(int32_t symbolWord)>;
    // What the symbol words of a code array name: the sizes of both tables, the kind
    // (SymbolEntry::Kind) of the entry a word names (-1 for none), and built-ins' opcodes.
    struct Symbols {
        int globalSymbols = 0;
        int localSymbols = 0;
        std::function<int32_t(int32_t symbolWord)> kindOf;
        BuiltinOf builtinOf;
    };

    // What a symbol word names where it stands.
    enum class SymbolUse { Variable, Script, Call, Builtin };
    // What a walk tells its caller: the first word of each instruction and each control word
    // (false ends the walk there, not a fault) and each symbol word (false refuses it:
    // SymbolOutOfRange). A built-in's callee is looked up after its symbol word was visited,
    // so a visitor may rewrite the words it is shown.
    struct Visitor {
        std::function<bool(int at)> instruction;
        std::function<bool(int at, SymbolUse use)> symbol;
    };

    // Blocks nest at most this deep (the parsers' own stack is no deeper).
    static constexpr int nestingLimit = 150;
    // A call or built-in delivers at most this many outputs.
    static constexpr int outputLimit = 50;

    // The layout of an opcode's operands; Unchecked for numbers without a row.
    static OperandLayout layoutOf(int32_t opcode);
    // The opcode's row as the checks read it; Unchecked and irregular without a row.
    static OpcodeCode codeOf(int32_t opcode);
    // Both passes over words[0, size) (an empty array runs nothing and passes): the first
    // fault found, or none.
    static Result verify(const int32_t* words, int size, const Symbols& symbols);
    // The one walk over code by the operand layouts, which verify, the library linker and
    // the tests share: operands within the code, blocks within it, texts whole.
    static Result walk(const int32_t* words, int size, const BuiltinOf& builtinOf, const Visitor& visit);
};
