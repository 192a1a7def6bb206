// ProgramMaker - seeded random program text in the language's statement forms: assignments
// (plain, indexed, op-assignments, return lists), expressions of every operator, built-in
// and user calls of each kind, blocks nested a few deep with break and return. Tests compile
// what it makes (every form the parsers emit code for) and run it; the text is valid to the
// grammar, its run may well stop on an error.
//
// Calls of user functions name h0 (no outputs), h1 (one) and h2 (two); helperFiles() gives
// their text. The names a body uses are a, b (the arguments of a made function), x, y, z, k
// and the global g. Numbers stay small, so that no value made grows large; a bounded maker
// writes only loops over short ranges, so that every run of its programs ends soon.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace program_maker {

// The user functions the made programs call, as (file name, text).
inline std::vector<std::pair<std::string, std::string>> helperFiles() {
    return {
        {"h0.m", "function h0(v)\n  w = v;\n"},
        {"h1.m", "function r = h1(v)\n  r = v + 1;\n"},
        {"h2.m", "function [p, q] = h2(v, u)\n  p = v;\n  q = u;\n"},
    };
}

class ProgramMaker {
public:
    explicit ProgramMaker(uint32_t seed, bool bounded = false) : rng_(seed), bounded_(bounded) {}

    // A body of statements. oneLine: only ';' and ',' end statements (the statement parser
    // compiles one line at a time); otherwise newlines too. relations: ':=' statements too
    // (not in function files).
    std::string body(int statements, bool oneLine, bool relations = false) {
        oneLine_ = oneLine;
        relations_ = relations;
        std::string s;
        for (int k = 0; k < statements; ++k) s += statement(0, false) + terminator();
        return s;
    }

    // A function file of that name with two outputs and two inputs.
    std::string functionFile(const std::string& name, int statements) {
        return "function [r, s] = " + name + "(a, b)\nglobal g\n" + body(statements, false) + "r = 1; s = 2;\n";
    }

private:
    int pick(int n) { return int(rng_() % uint32_t(n)); }

    std::string name() {
        static const char* const names[] = {"a", "b", "x", "y", "z", "k", "g"};
        return names[pick(7)];
    }

    std::string terminator() {
        switch (pick(oneLine_ ? 2 : 3)) {
        case 0:
            return "; ";
        case 1:
            return ", ";
        default:
            return "\n";
        }
    }

    std::string number() {
        static const char* const numbers[] = {"0", "1", "2", "3.5", "12", "2i", "0.25", "7"};
        return numbers[pick(8)];
    }

    std::string index(int depth) {
        switch (pick(6)) {
        case 0:
            return "(" + expr(depth + 1) + ")";
        case 1:
            return "(" + expr(depth + 1) + ", " + expr(depth + 1) + ")";
        case 2:
            return "(" + expr(depth + 1) + ", :)";
        case 3:
            return "(:, " + expr(depth + 1) + ")";
        case 4:
            return "(:, :)";
        default:
            return "(:)";
        }
    }

    std::string expr(int depth) {
        if (depth > 3) return pick(2) == 0 ? number() : name();
        static const char* const binary[] = {
            " + ", " - ",  " * ", " / ",  " \\ ", " ^ ",  " .* ", " ./ ", " .\\ ", " .^ ",
            " > ", " >= ", " < ", " <= ", " == ", " ~= ", " & ",  " | ",  " >> ",  " <> "};
        static const char* const functions[] = {"sin", "abs", "sum", "length", "real", "isempty", "round", "cumsum"};
        switch (pick(22)) {
        case 0:
        case 1:
            return number();
        case 2:
        case 3:
            return name();
        case 4:
            return "'t" + std::string(size_t(pick(3)), 'x') + "'";
        case 5:
            return expr(depth + 1) + binary[pick(20)] + expr(depth + 1);
        case 6:
            return "-" + expr(depth + 1);
        case 7:
            return "~" + expr(depth + 1);
        case 8:
            return "(" + expr(depth + 1) + ")'";
        case 9:
            return "[" + expr(depth + 1) + " " + expr(depth + 1) + "; " + expr(depth + 1) + ", " + expr(depth + 1) +
                   "]";
        case 10:
            return "[]";
        case 11:
            return expr(depth + 1) + ":" + expr(depth + 1) + (pick(2) == 0 ? ":" + expr(depth + 1) : "");
        case 12:
            return std::string(functions[pick(8)]) + "(" + expr(depth + 1) + ")";
        case 13:
            return pick(2) == 0 ? "zeros(" + number() + ", " + number() + ")"
                                : "rem(" + expr(depth + 1) + ", " + expr(depth + 1) + ")";
        case 14:
            return std::string(pick(2) == 0 ? "max" : "size") + "(" + expr(depth + 1) + ")";
        case 15:
            return name() + index(depth);
        case 16:
            return "h1(" + expr(depth + 1) + ")";
        case 17:
            return "h2(" + expr(depth + 1) + ", " + expr(depth + 1) + ")";
        case 18:
            return "feval('" + std::string(pick(2) == 0 ? "abs" : "h1") + "', " + expr(depth + 1) + ")";
        case 19:
            return expr(depth + 1) + " -> sin";
        case 20: {
            const std::string n = name();
            return pick(2) == 0 ? n + "++" : "--" + n;
        }
        default:
            return "eval('1 + 2')";
        }
    }

    std::string block(int depth, bool inLoop) {
        std::string s;
        for (int k = 1 + pick(3); k > 0; --k) s += statement(depth + 1, inLoop) + terminator();
        return s;
    }

    std::string statement(int depth, bool inLoop) {
        const int forms = depth < 3 ? 20 : 14;
        switch (pick(forms)) {
        case 0:
        case 1:
            return name() + " = " + expr(0);
        case 2:
            return name() + index(0) + " = " + expr(0);
        case 3:
            return "[" + name() + ", " + name() + "] = size(" + expr(0) + ")";
        case 4:
            return "[" + name() + ", " + name() + "(2)] = h2(" + expr(0) + ", " + expr(0) + ")";
        case 5: {
            static const char* const ops[] = {" += ", " -= ", " *= ", " /= "};
            return name() + ops[pick(4)] + expr(0);
        }
        case 6:
            return expr(0);
        case 7:
            return "h0(" + expr(0) + ")";
        case 8:
            return "h1(" + expr(0) + ")";
        case 9:
            return "disp(" + expr(0) + ")";
        case 10:
            return name();
        case 11:
            return inLoop ? "break" : "return";
        case 12:
            return relations_ ? name() + " := " + expr(0) : "feval('h0', " + expr(0) + ")";
        case 13:
            return name() + "++";
        case 14:
        case 15: {
            std::string s = "if " + expr(0) + terminator() + block(depth, inLoop);
            for (int k = pick(3); k > 0; --k) s += "elseif " + expr(0) + terminator() + block(depth, inLoop);
            if (pick(2) == 0) s += "else" + terminator() + block(depth, inLoop);
            return s + "end";
        }
        case 16:
        case 17:
            if (bounded_)
                return "for " + name() + " = 1:" + std::to_string(1 + pick(3)) + terminator() + block(depth, true) +
                       "end";
            return "while " + expr(0) + terminator() + block(depth, true) + "end";
        default:
            if (bounded_) return "for " + name() + " = [1 2; 3 4]" + terminator() + block(depth, true) + "end";
            return "for " + name() + " = " + expr(0) + terminator() + block(depth, true) + "end";
        }
    }

    std::mt19937 rng_;
    bool bounded_ = false;
    bool oneLine_ = false;
    bool relations_ = false;
};

}  // namespace program_maker
