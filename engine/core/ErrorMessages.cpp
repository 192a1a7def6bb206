/*
 * Maps each built-in error code straight to its message text: the code is the array index, and
 * builtinMessage returns the text for codes 0 to 44.
 */
#include "engine/core/ErrorMessages.h"

namespace {

// Slots 32 and 43 are never raised; they keep a text so that no slot below 45 is empty.
const char* const messages[ErrorMessages::messageCount] = {
    " ",
    "*** Internal Error ***",
    "Invalid operand !",
    "Operation failed !",
    " ",
    "Syntax error :",
    "Math library error ! ",
    "Index out of matrix dimensions !",
    "Program Aborted By User !",
    "Matrix must be positive definite !",
    "Matrix is singular !",
    "Undefined variable or function !",
    "Invalid Condition !",
    "Divisor has zeros !",
    "Undefined variable !",
    "Wrong number of input or output arguments !",
    "Matrix dimensions must agree !",
    "Too few arguments !",
    "Failed to Open File !",
    "Calling function without arguments !",
    "Invalid Index !",
    "Using an undefined variable !",
    "Number of elements on both sides of assignment must be the same !",
    "Internal Stack Error !",
    "Too many arguments !",
    "Matrix must be square !",
    "Internal method number error !",
    "File read/write error !",
    "Circular Cascader !",
    "Error in Cascader table !",
    "Function stack is too deep !",
    "Too many return variables !",
    "Unused error !",
    "Cannot load this library version !",
    "*** Division by zero ***",
    "Compiler's DOMAIN error !",
    "Compiler's SING error !",
    "*** Precision error ***",
    "*** Explicitly generated error ***",
    "*** Abort request received ***",
    "*** Illegal storage access ***",
    "*** Could not load DLL ! ***",
    "Internal Error - deleting more data than was allocated !",
    "Unused error !",
    "Dev I/O error",
};

}  // namespace

// Returns the text at index code, or null when code is outside 0 to 44. For example, code 10 gives
// the singular-matrix message, while code 50 or -5 gives null, so callers must handle a null
// result.
const char* ErrorMessages::builtinMessage(int code) {
    // The bounds check protects the array read: messages has exactly messageCount (45) entries, so
    // negative codes and codes 45 to 59 return null.
    if (code < 0 || code >= messageCount) return nullptr;
    return messages[code];
}
