// DecodedCode - what the run loop reads out of a code array before running it:
// the run loop's form of every word, so that the loop finds a word's short way
// with one load and no range test.
//
// A code array keeps its decoded form beside its words, and any change of a
// word drops it, so the next run makes it again from the current words.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/MachineContainr.h"

// The run loop's forms of the words; arithmetic adds the element-wise argument (0-5).
enum InlineWord : uint8_t {
    CallHandler = 0,
    PushVariable,
    StepOverOperand,
    PushRealConstant,
    AssignValue,
    DisplayPop,
    ForBlock,
    UserCall,              // a call of a user function
    ScalarArithmetic = 8,  // to 13
    NotARow = 14,          // control words and numbers without a row
    ReadVariable = 15,     // a read of a name (vareval)
    LineNumber = 16,       // a statement's line (LineNum)
};

class DecodedCode : public MachineContainr::Decoded {
public:
    // The forms of code's words under the engine's form table (one form per opcode row).
    // Null when memory runs out.
    static std::unique_ptr<DecodedCode> make(const MachineContainr& code, const uint8_t (&formTable)[256]);

    // Which form table the forms came from.
    const uint8_t* formTable = nullptr;
    // One per word, then NotARow for the padding words past the end.
    std::vector<uint8_t> forms;
};
