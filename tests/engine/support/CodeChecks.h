// Helpers for tests that compare compiled code word for word: compiling lines
// with the engine's own statement parser, the words a real constant compiles
// to (its opcode, then the double's bits as two words, low half first) and the
// joining of expected pieces into one sequence.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/CodeWords.h"
#include "engine/core/MachineContainr.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/YYParse.h"
#include "engine/support/EngineHost.h"

namespace code_checks {

// Lines handed to the parser one by one, as a host's source-line callback does. The parser
// keeps its source between compiles, so a fixture owns one feed for its whole life.
struct LineFeed {
    std::vector<std::string> lines;
    size_t next = 0;
    static int source(char* buf, void* ctx) {
        auto* s = static_cast<LineFeed*>(ctx);
        if (buf == nullptr) return int(s->next + 1);
        if (s->next >= s->lines.size()) return 0;
        const std::string& l = s->lines[s->next++];
        size_t n = l.size() < 511 ? l.size() : 511;
        std::memcpy(buf, l.data(), n);
        buf[n] = 0;
        return int(l.size());
    }
};

// Compiles one top-level text with the engine's statement parser, its error state cleared
// first; answers the code words written.
inline std::vector<int32_t> compileLines(QalixProgram* engine, LineFeed& feed, const std::vector<std::string>& lines) {
    feed.lines = lines;
    feed.next = 0;
    EngineHost::clearError(engine);
    engine->detailText[0] = 0;
    YYParse* p = engine->parser.get();
    p->begin(&LineFeed::source, &feed, 0);
    p->yyparse();
    const MachineContainr* c = p->code();
    return std::vector<int32_t>(c->words(), c->words() + p->codeIndex());
}

inline std::vector<int32_t> realConstant(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return {CodeWords::DoubleEval, int32_t(uint32_t(b)), int32_t(uint32_t(b >> 32))};
}

inline std::vector<int32_t> cat(std::initializer_list<std::vector<int32_t>> parts) {
    std::vector<int32_t> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace code_checks
