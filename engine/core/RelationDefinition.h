// RelationDefinition - a relation t := e as its statement compiled it.
//
// A definition takes effect where its statement stands, when that statement
// runs: a store or a clear before it in the same text acts on the relations in
// force then, and a definition whose statement never runs (an earlier error, an
// untaken branch, its own failure) leaves no trace. So the parser does not hand
// the definition to the relation manager while it compiles; it keeps it beside
// the code words (MachineContainr), where the run finds it. The statement opens
// and closes with a relation-begin word for its target: the opening word refuses
// a definition that would close a cycle before anything of the statement runs,
// the closing word enters the definition once its value is assigned.
#pragma once

#include <cstdint>
#include <vector>

struct RelationDefinition {
    // The target's global symbol index.
    int target = 0;
    // Code indices of the opening and the closing relation-begin word.
    int32_t openAt = -1;
    int32_t closeAt = -1;
    // The relation's own code: the words from codeStart up to closeAt (the expression, the
    // assignment and the statement's terminator words).
    int32_t codeStart = -1;
    // Global symbol indices of the variables the expression reads, as compiled.
    std::vector<int> inputs;
};
