#include "engine/core/CodeCheck.h"

#include <vector>

#include "engine/core/CodeWords.h"
#include "engine/core/OpcodeTable.h"
#include "engine/core/SymbolEntry.h"

namespace {

// The opcode list's last column, OperandLayout(pops, pushes), read as a row of this table.
namespace rows {
using namespace StackEffect;
#define NUMORA_LAYOUT(layout) \
    constexpr OpcodeCode layout(int pops, int pushes) { return {OperandLayout::layout, int8_t(pops), int8_t(pushes)}; }
NUMORA_LAYOUT(None)
NUMORA_LAYOUT(Symbol)
NUMORA_LAYOUT(Word)
NUMORA_LAYOUT(Count)
NUMORA_LAYOUT(OutputsCount)
NUMORA_LAYOUT(RealConstant)
NUMORA_LAYOUT(ComplexConstant)
NUMORA_LAYOUT(Text)
NUMORA_LAYOUT(CallWords)
NUMORA_LAYOUT(Builtin)
NUMORA_LAYOUT(IfBlock)
NUMORA_LAYOUT(WhileBlock)
NUMORA_LAYOUT(ForBlock)
NUMORA_LAYOUT(FevalCall)
NUMORA_LAYOUT(Unchecked)
#undef NUMORA_LAYOUT

constexpr OpcodeCode table[] = {
#define OPCODE(number, word, handler, argument, name, shortWay, operands) operands,
#include "engine/core/Opcodes.def"
};
}  // namespace rows

constexpr int rowCount = int(sizeof rows::table / sizeof rows::table[0]);
static_assert(rowCount == OpcodeTable::count, "a layout and an effect for every row");

using Kind = SymbolEntry::Kind;
using Fault = CodeCheck::Fault;
using Result = CodeCheck::Result;

bool symbolInRange(int32_t w, const CodeCheck::Symbols& s) {
    return w >= 0 ? w < s.globalSymbols : int64_t(-1) - w < s.localSymbols;
}

// A header's block word: 0 or STOP (never patched) stand for no block; else a place in the
// code, or its very end.
bool blockInRange(int32_t w, int size) { return w == 0 || w == CodeWords::STOP || (w > 0 && w <= size); }

// An if header's link to the next clause or to the else part: none (0 or a control word's
// bit, as the parser leaves it), else a place in the code.
bool noLink(int32_t w) { return w == 0 || (w & CodeWords::STOP) != 0; }

// The follow-through of the run loop over code that walked cleanly, with an abstract
// operand stack. Each slot says what the cell there is, as far as the checks care.
class Verifier {
public:
    Verifier(const int32_t* words, int size, const CodeCheck::Symbols& symbols)
        : w_(words), size_(size), symbols_(symbols), boundary_(size_t(size), 0), seen_(size_t(size), 0) {}

    Result run() {
        if (size_ == 0) return {};
        CodeCheck::Visitor visit;
        visit.instruction = [this](int at) {
            boundary_[size_t(at)] = 1;
            return true;
        };
        visit.symbol = [this](int at, CodeCheck::SymbolUse use) {
            const int32_t w = w_[at];
            if (use == CodeCheck::SymbolUse::Builtin) return w >= 0 && w < symbols_.globalSymbols;
            return symbolInRange(w, symbols_);
        };
        const Result walked = CodeCheck::walk(w_, size_, symbols_.builtinOf, visit);
        if (!walked.ok()) return walked;
        region(0, size_, 0, 0);
        return fault_;
    }

private:
    enum Slot : uint8_t {
        Value,     // a value: a temporary, or anything an instruction left
        Variable,  // a variable's own cell, which an assignment may take as its target
        Named,     // a named cell that is no variable (a command's entry): read, never assigned
        Marker0,   // an index-form marker naming 0, 1 or 2 subscripts below it
        Marker1,
        Marker2,
    };

    bool fail(Fault f, int at) {
        if (fault_.ok()) fault_ = Result{f, at};
        return false;
    }

    // Runs the part of the code from start to its control word, which lies before limit;
    // the stack must never go below floor (the depth at the start) and ends at endDepth.
    bool region(int start, int limit, int nesting, size_t endDepth) {
        if (nesting > CodeCheck::nestingLimit) return fail(Fault::TooDeep, start);
        const size_t floor = stack_.size();
        int pc = start;
        for (;;) {
            if (pc < 0 || pc >= limit) return fail(Fault::Unended, start);
            if (boundary_[size_t(pc)] == 0) return fail(Fault::BlockMisplaced, pc);
            if (seen_[size_t(pc)] != 0) return fail(Fault::Overlap, pc);
            seen_[size_t(pc)] = 1;
            if (CodeWords::isControlWord(w_[pc])) return stack_.size() == endDepth || fail(Fault::Unbalanced, pc);
            if (!instruction(pc, limit, nesting, floor)) return false;
        }
    }

    // Takes one value (no marker) above floor.
    bool takeValue(size_t floor, int at) {
        if (stack_.size() <= floor) return fail(Fault::StackUnderflow, at);
        if (stack_.back() >= Marker0) return fail(Fault::WrongOperand, at);
        stack_.pop_back();
        return true;
    }
    bool takeValues(int64_t n, size_t floor, int at) {
        if (n < 0 || n > int64_t(stack_.size() - floor)) return fail(Fault::CountOutOfRange, at);
        for (int64_t k = 0; k < n; ++k)
            if (!takeValue(floor, at)) return false;
        return true;
    }
    bool takeVariable(size_t floor, int at) {
        if (stack_.size() <= floor) return fail(Fault::StackUnderflow, at);
        if (stack_.back() != Variable) return fail(Fault::WrongKind, at);
        stack_.pop_back();
        return true;
    }
    // An index-form marker and the subscripts it names.
    bool takeIndex(size_t floor, int at) {
        if (stack_.size() <= floor) return fail(Fault::StackUnderflow, at);
        const uint8_t marker = stack_.back();
        if (marker < Marker0) return fail(Fault::WrongOperand, at);
        stack_.pop_back();
        return takeValues(marker - Marker0, floor, at);
    }

    // What a symbol word names, by the kind of its entry.
    bool isVariable(int32_t word) const {
        const int32_t k = symbols_.kindOf ? symbols_.kindOf(word) : -1;
        if (word < 0)
            return k == Kind::VAR || k == Kind::CONSTANT || k == Kind::UNDEF || k == Kind::DARRAY ||
                   k == Kind::ARG_OUT || k == Kind::CLOCK || k == Kind::EMPTY;
        // ans is a constant's kind that statements assign.
        return k == Kind::UNDEF || k == Kind::DARRAY || k == Kind::EMPTY || k == Kind::CONSTANT;
    }
    bool isReadable(int32_t word) const {
        if (isVariable(word)) return true;
        const int32_t k = symbols_.kindOf ? symbols_.kindOf(word) : -1;
        return word >= 0 && (k == Kind::VAR || k == Kind::CLOCK || k == Kind::CMND);
    }
    // A function, or a name compiled as a variable that a call names (what it means is
    // settled when the call runs).
    bool isCallee(int32_t word) const {
        const int32_t k = symbols_.kindOf ? symbols_.kindOf(word) : -1;
        return (k >= Kind::FUNCTION_MPAR && k <= Kind::UNDEF_FUNCTION) || k == Kind::UNDEF || k == Kind::DARRAY ||
               k == Kind::EMPTY || k == Kind::VAR || k == Kind::ARG_OUT;
    }
    bool isScript(int32_t word) const {
        const int32_t k = symbols_.kindOf ? symbols_.kindOf(word) : -1;
        return k == Kind::CMND_FILE || k == Kind::CMND || k == Kind::UNDEF || k == Kind::UNDEF_FUNCTION;
    }

    // Symbol operands: what each opcode does with the name.
    bool symbolInstruction(int32_t op, int32_t word, size_t floor, int at) {
        switch (op) {
        case CodeWords::Varpush:
            if (isVariable(word))
                stack_.push_back(Variable);
            else if (isReadable(word))
                stack_.push_back(Named);
            else
                return fail(Fault::WrongKind, at);
            return true;
        case CodeWords::Vareval:
            // A read of a name: the variable itself, or what its name means when it runs (a
            // value either way, which a display of the name alone may show).
            if (!isReadable(word)) return fail(Fault::WrongKind, at);
            stack_.push_back(Named);
            return true;
        case CodeWords::OperatorInc:
        case CodeWords::OperatorDec:
            return isVariable(word) || fail(Fault::WrongKind, at);
        case CodeWords::ProcedureFile:
            return isScript(word) || fail(Fault::WrongKind, at);
        case CodeWords::Cmnd101:
            if (symbols_.kindOf == nullptr || symbols_.kindOf(word) != Kind::FUNCT) return fail(Fault::WrongKind, at);
            stack_.push_back(Value);
            return true;
        default:
            // The relation words name the variable a statement assigns or reads.
            if (!isReadable(word)) return fail(Fault::WrongKind, at);
            (void)floor;
            return true;
        }
    }

    bool takes(int8_t pops, int64_t count, size_t floor, int at) {
        using namespace StackEffect;
        switch (pops) {
        case counted:
            return takeValues(count, floor, at);
        case assignTop:
            return takeVariable(floor, at) && takeValue(floor, at);
        case assignUnder:
            return takeValue(floor, at) && takeVariable(floor, at);
        case elementAssign:
            return takeVariable(floor, at) && takeValue(floor, at) && takeIndex(floor, at);
        case elementAssignList:
            return takeVariable(floor, at) && takeIndex(floor, at) && takeValue(floor, at);
        case indexed:
            return takeValue(floor, at) && takeIndex(floor, at);
        case shown:
            if (stack_.size() <= floor) return fail(Fault::StackUnderflow, at);
            if (stack_.back() != Variable && stack_.back() != Named) return fail(Fault::WrongOperand, at);
            stack_.pop_back();
            return true;
        default:
            if (pops < 0) return fail(Fault::Unchecked, at);
            if (size_t(pops) > stack_.size() - floor) return fail(Fault::StackUnderflow, at);
            return takeValues(pops, floor, at);
        }
    }

    // outputs: the instruction's outputs wanted (-1 when it has none); next: the word after it.
    bool leaves(int8_t pushes, int64_t outputs, int next, int at) {
        using namespace StackEffect;
        int64_t n = pushes;
        switch (pushes) {
        case wanted:
        case returned:
            if (outputs < 0 || outputs > CodeCheck::outputLimit) return fail(Fault::CountOutOfRange, at);
            n = outputs;
            if (n == 0) n = pushes == wanted || ansFollows(next) ? 1 : 0;
            break;
        case subscripts0:
            stack_.push_back(Marker0);
            return true;
        case subscripts1:
            stack_.push_back(Marker1);
            return true;
        case subscripts2:
            stack_.push_back(Marker2);
            return true;
        default:
            if (pushes < 0) return fail(Fault::Unchecked, at);
            break;
        }
        stack_.insert(stack_.end(), size_t(n), Value);
        return true;
    }

    // A call that wants no outputs leaves one value exactly where the compiler assigns it
    // to ans next (a function with outputs called as a statement): a variable pushed and assigned.
    bool ansFollows(int next) const {
        return next + 2 < size_ && boundary_[size_t(next)] != 0 && w_[next] == CodeWords::Varpush &&
               boundary_[size_t(next + 2)] != 0 && w_[next + 2] == CodeWords::Assign;
    }

    // The instruction at pc (not a control word); pc goes past it.
    bool instruction(int& pc, int limit, int nesting, size_t floor) {
        const int at = pc;
        const int32_t op = w_[at];
        OpcodeCode code = CodeCheck::codeOf(op);
        int next = at + 1;
        if (code.operands == OperandLayout::Builtin) code = CodeCheck::codeOf(symbols_.builtinOf(w_[next++]));
        int64_t count = 0;
        int64_t outputs = -1;
        switch (code.operands) {
        case OperandLayout::None:
            break;
        case OperandLayout::Symbol:
            if (!symbolInstruction(op, w_[next], floor, at)) return false;
            pc = next + 1;
            return true;
        case OperandLayout::Word:
            next += 1;
            break;
        case OperandLayout::Count:
            count = w_[next];
            next += 1;
            break;
        case OperandLayout::OutputsCount:
        case OperandLayout::FevalCall:
            outputs = w_[next];
            count = w_[next + 1];
            next += code.operands == OperandLayout::FevalCall ? 6 : 2;
            break;
        case OperandLayout::RealConstant:
            next += 2;
            break;
        case OperandLayout::ComplexConstant:
            next += 4;
            break;
        case OperandLayout::Text:
            next += 1 + w_[next];
            break;
        case OperandLayout::CallWords:
            if (!isCallee(w_[next])) return fail(Fault::WrongKind, at);
            outputs = w_[next + 1];
            count = w_[next + 2];
            next += 3;
            break;
        case OperandLayout::IfBlock:
            return ifBlock(pc, limit, nesting, floor);
        case OperandLayout::WhileBlock:
            return loopBlock(pc, limit, nesting, 3, w_[at + 1], w_[at + 2]);
        case OperandLayout::ForBlock:
            if (!isVariable(w_[at + 2])) return fail(Fault::WrongKind, at);
            return loopBlock(pc, limit, nesting, 6, w_[at + 3], w_[at + 4]);
        case OperandLayout::Builtin:
        case OperandLayout::Unchecked:
            return fail(Fault::Unchecked, at);
        }
        if (!takes(code.pops, count, floor, at) || !leaves(code.pushes, outputs, next, at)) return false;
        pc = next;
        return true;
    }

    // The end word of a block at header, which the run goes on from: past the header, before limit.
    bool blockEnd(int header, int headerWords, int32_t end, int limit) {
        return (end >= header + headerWords && end < limit) || fail(Fault::BlockMisplaced, header);
    }
    // A part of a block: strictly inside it, after the header's words.
    bool part(int header, int headerWords, int32_t start, int32_t end, int nesting, size_t endDepth) {
        if (start < header + headerWords || start >= end) return fail(Fault::BlockMisplaced, header);
        return region(start, end, nesting + 1, endDepth);
    }
    // A condition or range: one value more at its end, which the block takes.
    bool condition(int header, int start, int32_t end, int nesting) {
        const size_t depth = stack_.size();
        return region(start, end, nesting + 1, depth + 1) && takeValue(depth, header);
    }

    // if, its elseif clauses (each an if header the previous clause links to) and else.
    bool ifBlock(int& pc, int limit, int nesting, size_t) {
        const int header = pc;
        const int32_t end = w_[header + 4];
        if (!blockEnd(header, 5, end, limit)) return false;
        const size_t depth = stack_.size();
        for (int clause = header;;) {
            if (!condition(clause, clause + 5, end, nesting)) return false;
            if (!part(clause, 5, w_[clause + 1], end, nesting, depth)) return false;
            const int32_t link = w_[clause + 2];
            if (noLink(link)) break;
            if (link <= clause || link >= end || boundary_[size_t(link)] == 0 || w_[link] != CodeWords::If)
                return fail(Fault::BlockMisplaced, clause);
            if (seen_[size_t(link)] != 0) return fail(Fault::Overlap, link);
            seen_[size_t(link)] = 1;
            clause = link;
        }
        const int32_t otherwise = w_[header + 3];
        if (!noLink(otherwise) && !part(header, 5, otherwise, end, nesting, depth)) return false;
        pc = end;
        return true;
    }

    // while (condition from header + 3) and for (range from header + 6): condition, body, end.
    bool loopBlock(int& pc, int limit, int nesting, int headerWords, int32_t body, int32_t end) {
        const int header = pc;
        if (!blockEnd(header, headerWords, end, limit)) return false;
        const size_t depth = stack_.size();
        if (!condition(header, header + headerWords, end, nesting) ||
            !part(header, headerWords, body, end, nesting, depth))
            return false;
        pc = end;
        return true;
    }

    const int32_t* w_;
    const int size_;
    const CodeCheck::Symbols& symbols_;
    // 1 where an instruction or a control word begins, as the walk found them.
    std::vector<uint8_t> boundary_;
    // 1 where a part of the code has run already.
    std::vector<uint8_t> seen_;
    std::vector<uint8_t> stack_;
    Result fault_;
};

}  // namespace

OperandLayout CodeCheck::layoutOf(int32_t opcode) { return codeOf(opcode).operands; }

OpcodeCode CodeCheck::codeOf(int32_t opcode) {
    if (opcode >= 0 && opcode < rowCount) return rows::table[opcode];
    return {OperandLayout::Unchecked, StackEffect::irregular, StackEffect::irregular};
}

CodeCheck::Result CodeCheck::verify(const int32_t* words, int size, const Symbols& symbols) {
    return Verifier(words, size, symbols).run();
}

CodeCheck::Result CodeCheck::walk(const int32_t* words, int size, const BuiltinOf& builtinOf, const Visitor& visit) {
    int at = 0;
    auto fail = [&at](Fault f) { return Result{f, at}; };
    auto symbol = [&visit](int where, SymbolUse use) { return !visit.symbol || visit.symbol(where, use); };
    while (at < size) {
        const int32_t op = words[at];
        if (visit.instruction && !visit.instruction(at)) return Result{};
        if (CodeWords::isControlWord(op)) {
            ++at;
            continue;
        }
        if (op >= rowCount) return fail(Fault::UnknownOpcode);
        int next = at + 1;
        auto take = [&](int n) { return int64_t(next) + n <= size; };
        OperandLayout layout = rows::table[op].operands;
        if (layout == OperandLayout::Builtin) {
            if (!take(1)) return fail(Fault::CutOff);
            if (!symbol(next, SymbolUse::Builtin)) return fail(Fault::SymbolOutOfRange);
            const int callee = builtinOf ? builtinOf(words[next++]) : -1;
            layout = layoutOf(callee);
            if (layout != OperandLayout::None && layout != OperandLayout::Count &&
                layout != OperandLayout::OutputsCount && layout != OperandLayout::FevalCall)
                return fail(Fault::UnknownBuiltin);
        }
        switch (layout) {
        case OperandLayout::None:
        case OperandLayout::Builtin:
            break;
        case OperandLayout::Symbol: {
            if (!take(1)) return fail(Fault::CutOff);
            const bool script = op == CodeWords::ProcedureFile || op == CodeWords::Cmnd101;
            if (!symbol(next, script ? SymbolUse::Script : SymbolUse::Variable)) return fail(Fault::SymbolOutOfRange);
            next += 1;
            break;
        }
        case OperandLayout::Word:
        case OperandLayout::Count:
            if (!take(1)) return fail(Fault::CutOff);
            next += 1;
            break;
        case OperandLayout::OutputsCount:
        case OperandLayout::RealConstant:
            if (!take(2)) return fail(Fault::CutOff);
            next += 2;
            break;
        case OperandLayout::ComplexConstant:
            if (!take(4)) return fail(Fault::CutOff);
            next += 4;
            break;
        case OperandLayout::FevalCall:
            if (!take(6)) return fail(Fault::CutOff);
            next += 6;
            break;
        case OperandLayout::Text: {
            if (!take(1)) return fail(Fault::CutOff);
            const int32_t n = words[next++];
            if (n < 0 || !take(n)) return fail(Fault::TextOutOfRange);
            next += n;
            break;
        }
        case OperandLayout::CallWords:
            if (!take(3)) return fail(Fault::CutOff);
            if (!symbol(next, SymbolUse::Call)) return fail(Fault::SymbolOutOfRange);
            next += 3;
            break;
        case OperandLayout::IfBlock:
            if (!take(4)) return fail(Fault::CutOff);
            for (int k = 0; k < 4; ++k)
                if (!blockInRange(words[next + k], size)) return fail(Fault::BlockOutOfRange);
            next += 4;
            break;
        case OperandLayout::WhileBlock:
            if (!take(2)) return fail(Fault::CutOff);
            for (int k = 0; k < 2; ++k)
                if (!blockInRange(words[next + k], size)) return fail(Fault::BlockOutOfRange);
            next += 2;
            break;
        case OperandLayout::ForBlock:
            if (!take(5)) return fail(Fault::CutOff);
            if (!symbol(next + 1, SymbolUse::Variable)) return fail(Fault::SymbolOutOfRange);
            if (!blockInRange(words[next + 2], size) || !blockInRange(words[next + 3], size))
                return fail(Fault::BlockOutOfRange);
            next += 5;
            break;
        case OperandLayout::Unchecked:
            return fail(Fault::Unchecked);
        }
        at = next;
    }
    return Result{};
}
