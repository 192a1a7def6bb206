// CodeDamage - where instructions lie in a compiled function's code, and seeded damage to
// it of the kinds a damaged library file holds: an opcode swapped for another, a block
// word moved, a count inflated, a symbol word changed. The damage goes into the function
// in an engine, which _savelib then writes; restore() puts the words back.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/core/CodeCheck.h"
#include "engine/core/CodeWords.h"
#include "engine/core/MachineContainr.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"

namespace code_damage {

// The opcode a built-in's global entry names, or -1.
inline CodeCheck::BuiltinOf builtinsOf(QalixProgram* engine) {
    // The lambda passed to CodeCheck::walk turns a global symbol index into the opcode word stored
    // in its entry, but only for the five built-in kinds listed; any other kind, or an index with
    // no entry, answers -1.
    return [engine](int32_t symbol) {
        const SymbolEntry* e = engine->globalTable->entryAt(symbol);
        if (e == nullptr) return -1;
        const int32_t k = e->kind;
        const bool builtin = k == SymbolEntry::CMND || k == SymbolEntry::FUNCT || k == SymbolEntry::MRFUNCT ||
                             k == SymbolEntry::OPFUNCT || k == SymbolEntry::FNVARG;
        return builtin ? int(e->value.word) : -1;
    };
}

// The word where the first instruction of an opcode begins in a function's code, or -1.
inline int instructionAt(QalixProgram* engine, const MachineContainr& code, int32_t opcode) {
    const int32_t* w = code.words();
    int found = -1;
    CodeCheck::Visitor visit;
    // Sets found at a word equal to opcode, then answers false to ask the walk to stop; while
    // nothing has matched it answers true so the walk goes on.
    visit.instruction = [&](int at) {
        if (w[at] == opcode) found = at;
        return found < 0;
    };
    CodeCheck::walk(w, code.count(), builtinsOf(engine), visit);
    return found;
}

class CodeDamage {
public:
    // The seed fixes every later pick, so the same seed on the same code gives the same damage and
    // the same report.
    CodeDamage(QalixProgram* engine, uint32_t seed) : engine_(engine), rng_(seed) {}

    // Damages one or two words of code (a function's of engine); answers what it did.
    // entrySymbol: a global word the symbol damage prefers (the entry of main, say).
    std::string damage(MachineContainr& code, int32_t entrySymbol) {
        // Saves capacity() words rather than count(), so restore() puts back every word the code
        // holds. A second damage() without restore() saves the already damaged words.
        saved_.assign(code.words(), code.words() + code.capacity());
        code_ = &code;
        std::string what;
        // One time in four, when pick(4) is 0, n starts at 2 and two damages are made; their
        // reports are joined in order.
        for (int n = 1 + (pick(4) == 0 ? 1 : 0); n > 0; --n) what += damageOnce(code, entrySymbol);
        return what;
    }
    // The words as they were before damage().
    void restore() {
        // code_ is cleared after a restore, so a second restore(), or one before any damage(),
        // changes nothing.
        if (code_ == nullptr) return;
        for (size_t k = 0; k < saved_.size(); ++k) code_->words()[k] = saved_[k];
        code_ = nullptr;
    }

private:
    struct Place {
        int at;
        std::string kind;
    };

    // n must be positive. pickOf therefore needs a non-empty list, which damageOnce checks before
    // each call.
    int pick(int n) { return int(rng_() % uint32_t(n)); }
    // Word arithmetic wraps, as damage to a word does.
    static int32_t plus(int32_t word, int32_t d) { return int32_t(uint32_t(word) + uint32_t(d)); }
    template <class T>
    T pickOf(const std::vector<T>& from) {
        return from[size_t(pick(int(from.size())))];
    }

    // Walks the code once to gather the places, then picks one of four kinds of damage. A kind
    // with no places recurses to a fresh pick. Opcode damage needs only starts, which is checked
    // to be non-empty, so the recursion ends once that kind comes up.
    std::string damageOnce(MachineContainr& code, int32_t entrySymbol) {
        const int32_t* w = code.words();
        std::vector<int> starts;
        std::vector<Place> blocks, counts, symbols;
        CodeCheck::Visitor visit;
        visit.instruction = [&](int at) {
            // Control words are left out of starts, so opcode damage only lands on the first word
            // of an instruction.
            if (!CodeWords::isControlWord(w[at])) starts.push_back(at);
            return true;
        };
        visit.symbol = [&](int at, CodeCheck::SymbolUse) {
            symbols.push_back({at, "symbol"});
            return true;
        };
        CodeCheck::walk(w, code.count(), builtinsOf(engine_), visit);
        // The layout fixes which operand words are damageable: words 1 to 4 after an if, 1 and 2
        // after a while, and 1, 3 and 4 after a for. Outputs and feval take word 1 or 2 by chance,
        // and call words take word 2 or 3.
        for (int at : starts) {
            switch (CodeCheck::layoutOf(w[at])) {
            case OperandLayout::IfBlock:
                for (int k = 1; k <= 4; ++k) blocks.push_back({at + k, "if word"});
                break;
            case OperandLayout::WhileBlock:
                for (int k = 1; k <= 2; ++k) blocks.push_back({at + k, "while word"});
                break;
            case OperandLayout::ForBlock:
                for (int k : {1, 3, 4}) blocks.push_back({at + k, "for word"});
                break;
            case OperandLayout::Count:
                counts.push_back({at + 1, "count"});
                break;
            case OperandLayout::OutputsCount:
            case OperandLayout::FevalCall:
                counts.push_back({at + 1 + pick(2), "outputs or count"});
                break;
            case OperandLayout::CallWords:
                counts.push_back({at + 2 + pick(2), "call count"});
                break;
            case OperandLayout::Text:
                counts.push_back({at + 1, "text length"});
                break;
            case OperandLayout::Builtin:
                // The built-in count is kept only when at + 2 lies inside count(), so a place
                // never falls past the used words.
                if (at + 2 < code.count()) counts.push_back({at + 2, "built-in count"});
                break;
            default:
                break;
            }
        }
        // With no instruction starts, nothing is written and the report is empty.
        if (starts.empty()) return "";
        int32_t* words = code.words();
        const int size = code.count();
        // Writes the word and reports it as "kind at N: old -> new; ".
        auto set = [&](int at, int32_t value, const std::string& kind) {
            const int32_t was = words[at];
            words[at] = value;
            return kind + " at " + std::to_string(at) + ": " + std::to_string(was) + " -> " + std::to_string(value) +
                   "; ";
        };
        switch (pick(4)) {
        case 0: {
            const int at = pickOf(starts);
            const std::vector<int32_t> opcodes = {CodeWords::Nop,  CodeWords::Nop172,    CodeWords::Add,
                                                  CodeWords::Sort, CodeWords::Varpush,   CodeWords::Assign,
                                                  CodeWords::If,   CodeWords::While,     CodeWords::For,
                                                  CodeWords::Call, CodeWords::Cmnd4,     CodeWords::Stkclr,
                                                  CodeWords::Dpop, CodeWords::Submatrix, CodeWords::ElementAssign,
                                                  CodeWords::STOP, CodeWords::BREAKWORD, CodeWords::RETURNWORD};
            // Half the time the opcode comes from the list, and half the time it is any value from
            // 0 to 194.
            const int32_t op = pick(2) == 0 ? pickOf(opcodes) : int32_t(pick(195));
            return set(at, op, "opcode");
        }
        case 1: {
            if (blocks.empty()) return damageOnce(code, entrySymbol);
            const Place p = pickOf(blocks);
            const int32_t was = words[p.at];
            // Block targets that point at nothing, at STOP, at the word itself or the one before
            // it, one or two off the old value, at the last word or just past the end, and at an
            // instruction start or the word after one.
            const std::vector<int32_t> values = {0,
                                                 1,
                                                 CodeWords::STOP,
                                                 p.at,
                                                 p.at - 1,
                                                 plus(was, -1),
                                                 plus(was, 1),
                                                 plus(was, -2),
                                                 size - 1,
                                                 size,
                                                 pickOf(starts),
                                                 pickOf(starts) + 1};
            return set(p.at, pickOf(values), p.kind);
        }
        case 2: {
            if (counts.empty()) return damageOnce(code, entrySymbol);
            const Place p = pickOf(counts);
            const int32_t was = words[p.at];
            // Besides small shifts of the old count, 2*was+1 turns a count of 3 into 7. The fixed
            // values include the largest int32, -1 and 0.
            const std::vector<int32_t> values = {
                plus(was, 1), plus(was, 2), plus(plus(was, was), 1), 51, 1000, 1001, 1072693248, 0x7fffffff, -1, 0,
                plus(was, -1)};
            return set(p.at, pickOf(values), p.kind);
        }
        default: {
            if (symbols.empty()) return damageOnce(code, entrySymbol);
            const Place p = pickOf(symbols);
            const int32_t was = words[p.at];
            const int globals = engine_->globalTable->count();
            // entrySymbol appears twice, so it is drawn 2 times in 11. globals is one past the
            // last valid index, and -1 - pick(8) gives a value from -1 to -8.
            const std::vector<int32_t> values = {entrySymbol,
                                                 entrySymbol,
                                                 int32_t(pick(globals)),
                                                 -1 - pick(8),
                                                 plus(was, 1),
                                                 plus(was, -1),
                                                 globals,
                                                 -1000000,
                                                 1 << 30,
                                                 int32_t(engine_->globalTable->indexOf("sin", 0)),
                                                 int32_t(engine_->globalTable->indexOf("h1", 0))};
            return set(p.at, pickOf(values), p.kind);
        }
        }
    }

    QalixProgram* engine_;
    std::mt19937 rng_;
    // The words of the damaged code as they were before the last damage().
    std::vector<int32_t> saved_;
    // The code that restore() writes back into, or null when there is nothing to restore.
    MachineContainr* code_ = nullptr;
};

}  // namespace code_damage
