// The opcode table made from the opcode list on the library's side, where the
// built-ins' own headers are in view.
//
// An engine-method row names &QalixProgram::handler; a built-in row names
// &QalixProgram::builtin<&handler>, a one-line method that calls the library
// function, so every row has the same form and the run loop calls them alike.
// A built-in the list names but no header below declares fails to compile here.
#include "engine/library/BuiltinTable.h"

#include "engine/core/DecodedCode.h"
#include "engine/core/QalixProgram.h"
#include "engine/library/CompileCommands.h"
#include "engine/library/Concatenation.h"
#include "engine/library/Constructors.h"
#include "engine/library/DeviceBuiltins.h"
#include "engine/library/EigenBuiltins.h"
#include "engine/library/ElementAssign.h"
#include "engine/library/ElementwiseBuiltins.h"
#include "engine/library/Factorizations.h"
#include "engine/library/FilterBuiltins.h"
#include "engine/library/FourierBuiltins.h"
#include "engine/library/HelpCommands.h"
#include "engine/library/HostCommands.h"
#include "engine/library/Indexing.h"
#include "engine/library/LibraryFiles.h"
#include "engine/library/ListingCommand.h"
#include "engine/library/MatrixInverse.h"
#include "engine/library/ModuleCommands.h"
#include "engine/library/Operators.h"
#include "engine/library/Reductions.h"
#include "engine/library/Relations.h"
#include "engine/library/RuntimeImage.h"
#include "engine/library/ShapeBuiltins.h"
#include "engine/library/ValueDisplay.h"
#include "engine/library/WorkspaceCommands.h"
#include "engine/library/WorkspaceFiles.h"

namespace {

// The table's form of each handler of the list, by the handler's name.
namespace handlers {
#define OPCODE_METHOD(handler) constexpr OpcodeEntry::Handler handler = &QalixProgram::handler;
#define OPCODE_HANDLER(handler) constexpr OpcodeEntry::Handler handler = &QalixProgram::builtin<&::handler>;
#include "engine/core/Opcodes.def"
}  // namespace handlers

// One row per line of the opcode list, in number order.
const OpcodeEntry rows[OpcodeTable::count] = {
#define OPCODE(number, word, handler, argument, name, shortWay, operands) {handlers::handler, argument, name, shortWay},
#include "engine/core/Opcodes.def"
};

// The list's numbers are the rows' positions: a line out of order or missing fails here.
constexpr bool numbersInOrder() {
    int next = 0;
#define OPCODE(number, ...) \
    if (number != next++) return false;
#include "engine/core/Opcodes.def"
    return next == OpcodeTable::count;
}
static_assert(numbersInOrder(), "the opcode list runs 0, 1, 2, ... without gaps");

}  // namespace

const OpcodeEntry* OpcodeTable::rows() { return ::rows; }
