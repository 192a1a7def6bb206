#include "engine/core/CodeCheck.h"

#include "engine/core/CodeWords.h"
#include "engine/core/OpcodeTable.h"

namespace {

constexpr OperandLayout layouts[] = {
#define OPCODE(number, word, handler, argument, name, shortWay, operands) OperandLayout::operands,
#include "engine/core/Opcodes.def"
};
constexpr int layoutCount = int(sizeof layouts / sizeof layouts[0]);
static_assert(layoutCount == OpcodeTable::count, "a layout for every row");

bool symbolInRange(int32_t w, const CodeCheck::Tables& t) {
    return w >= 0 ? w < t.globalSymbols : int64_t(-1) - w < t.localSymbols;
}

// A header's block word: 0 or STOP (never patched) stand for no block; else a place in the
// code, or its very end.
bool blockInRange(int32_t w, int size) {
    return w == 0 || w == CodeWords::STOP || (w > 0 && w <= size);
}

}  // namespace

OperandLayout CodeCheck::layoutOf(int32_t opcode) {
    return opcode >= 0 && opcode < layoutCount ? layouts[opcode] : OperandLayout::Unchecked;
}

CodeCheck::Result CodeCheck::check(const int32_t* words, int size, const Tables& tables,
                                   const BuiltinOf& builtinOf) {
    Visitor visit;
    visit.symbol = [&](int at, SymbolUse use) {
        const int32_t w = words[at];
        return use == SymbolUse::Builtin ? w >= 0 && w < tables.globalSymbols : symbolInRange(w, tables);
    };
    return walk(words, size, builtinOf, visit);
}

CodeCheck::Result CodeCheck::walk(const int32_t* words, int size, const BuiltinOf& builtinOf,
                                  const Visitor& visit) {
    int at = 0;
    auto fail = [&at](Fault f) { return Result{f, at}; };
    auto symbol = [&visit](int where, SymbolUse use) { return !visit.symbol || visit.symbol(where, use); };
    while (at < size) {
        const int32_t op = words[at];
        if (CodeWords::isControlWord(op)) {
            ++at;
            continue;
        }
        if (visit.instruction && !visit.instruction(at)) return Result{};
        if (op >= layoutCount) return fail(Fault::UnknownOpcode);
        int next = at + 1;
        auto take = [&](int n) { return int64_t(next) + n <= size; };
        OperandLayout layout = layouts[op];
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
