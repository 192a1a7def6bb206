// The opcode table, the error-message table and the class names the engine's
// objects register.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/core/ErrorMessages.h"
#include "engine/core/OpcodeTable.h"
#include "engine/library/BuiltinTable.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/QalixRouter.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolTable.h"
#include "engine/support/EngineHost.h"
#include "platform/classlib/VClass.h"

// Every row below OpcodeTable::count must have a nonempty name and a handler. The sampled rows
// then pin down the name and fixed argument of chosen opcodes, including two rows that share the
// name Relations with different arguments.
TEST(OpcodeTable, HasEveryRowWithANameAndTheFixedArguments) {
    const OpcodeEntry* rows = OpcodeTable::rows();
    for (int op = 0; op < OpcodeTable::count; ++op) {
        ASSERT_NE(rows[op].name, nullptr) << op;
        EXPECT_GT(std::strlen(rows[op].name), 0u) << op;
        EXPECT_NE(rows[op].handler, nullptr) << op;
    }
    const struct {
        int op;
        const char* name;
        int argument;
    } cases[] = {
        {0, "<NOP>", 0},      {14, "\\\\", 4},        {18, "operator --", -1}, {46, "Relations", 3},
        {49, "Relations", 1}, {50, "ToApp", 0},       {98, "cla", 1},          {101, "cmnd101", -1},
        {155, "sprintf", 10}, {160, "assign", -1},    {162, "clc", 1},         {173, "bind", 3},
        {174, "system", 0},   {187, "_devprintf", 6}, {191, "uiEvent", 1},     {194, "<NOP194>", 0},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(rows[c.op].name, c.name) << c.op;
        EXPECT_EQ(rows[c.op].argument, c.argument) << c.op;
    }
    // The C++ literal "\\\\" is two characters; this check keeps the name from becoming four
    // backslashes.
    EXPECT_EQ(std::strlen(rows[14].name), 2u);  // two backslashes
}

// An engine runs with the parts it is made with: the exported interface gives it the
// library's table and the graphics module; an engine made with none runs no opcode and
// knows no graphics command.
TEST(EngineParts, AnEngineRunsWithTheTableAndModuleItIsMadeWith) {
    EngineHost host;
    QalixProgram* full = host.engine();
    // A statement runs first on the full engine, before its modules and the plot symbol are
    // inspected.
    ASSERT_EQ(host.evaluate("x = size(ones(2, 3));"), 0) << host.errorText();
    ASSERT_FALSE(full->modules->empty());
    EXPECT_STREQ((*full->modules)[0].name, "numeng2");
    const SymbolEntry* plot = full->globalTable->find("plot", 0);
    ASSERT_NE(plot, nullptr);
    EXPECT_TRUE(plot->hasFlag(SymbolEntry::MODULE_FUNCTION));

    // An engine made from empty EngineParts has no modules and no plot symbol. Running a script
    // fails with errorMethodNumber, and x is either absent or not an array.
    QalixProgram bare{EngineParts{}};
    EXPECT_TRUE(bare.modules->empty());
    EXPECT_EQ(bare.globalTable->find("plot", 0), nullptr);
    EXPECT_EQ(bare.script("x = ones(2, 3);", nullptr, 1, 1), errorMethodNumber);
    const SymbolEntry* x = bare.globalTable->find("x", 0);
    EXPECT_TRUE(x == nullptr || x->kind != SymbolEntry::DARRAY);
}

TEST(OpcodeTable, RowsWithoutHandlerStopSafely) {
    EngineHost host;
    QalixProgram* e = host.engine();
    // Every row that still has the placeholder sets error 26 and nothing else.
    int placeholders = 0;
    // Each placeholder row is called directly with currentOperation set to its opcode, as a
    // dispatch would do. It must set errorMethodNumber and push nothing on the operand stack.
    for (int op = 0; op < OpcodeTable::count; ++op) {
        if (e->opcodeTable[op].handler != &QalixProgram::opNotAvailable) continue;
        ++placeholders;
        EngineHost::clearError(e);
        e->currentOperation = op;
        e->opNotAvailable(e->opcodeTable[op].argument);
        EXPECT_EQ(e->errorCode.load(), errorMethodNumber) << op;
        EXPECT_EQ(e->operandStack->count(), 0) << op;
    }
    // For the message check the first placeholder row becomes the current operation, and the error
    // text must carry the internal method number message.
    if (placeholders > 0) {
        EngineHost::clearError(e);
        e->currentOperation = 0;
        for (int op = 0; op < OpcodeTable::count; ++op)
            if (e->opcodeTable[op].handler == &QalixProgram::opNotAvailable) {
                e->currentOperation = op;
                break;
            }
        e->opNotAvailable(0);
        EXPECT_NE(host.errorText().find("Internal method number error !"), std::string::npos);
    }
}

TEST(ErrorMessages, RouterAnswersTheTableAndBugOutside) {
    EngineHost host;
    const QalixRouter* r = host.engine()->router.get();
    // Code 0 and errorWithDetail both give a single space. Negative codes, codes past the table,
    // and the listed codes 45, 59 and 60 give ***BUG***.
    EXPECT_STREQ(r->errorText(0), " ");
    EXPECT_STREQ(r->errorText(errorWithDetail), " ");
    EXPECT_STREQ(r->errorText(errorSyntaxMessage), "Syntax error :");
    EXPECT_STREQ(r->errorText(errorMathLibrary), "Math library error ! ");
    EXPECT_STREQ(r->errorText(errorElementCount), "Number of elements on both sides of assignment must be the same !");
    EXPECT_STREQ(r->errorText(errorOverDelete), "Internal Error - deleting more data than was allocated !");
    EXPECT_STREQ(r->errorText(errorDeviceIo), "Dev I/O error");
    for (int code : {-1, 45, 59, 60, 4096}) EXPECT_STREQ(r->errorText(code), "***BUG***") << code;
}

TEST(ClassRegistry, EngineClassesAreKnownByName) {
    for (const char* name : {"QalixProgram", "SymbolEntry", "SymbolTable", "StackQalix", "DatumStack",
                             "DoubleArrayStack", "ComplexArrayStack", "QalixRouter"}) {
        const VClass* c = VClass::find(name);
        ASSERT_NE(c, nullptr) << name;
        EXPECT_STREQ(c->name(), name);
    }
    // A table made by the registry has no engine and says so on the debug output.
    EngineHost host;
    host.clearRecords();
    // A SymbolTable made through the registry has no engine. Creating it writes a BUG: line to the
    // debug output, yet the table still has a program file index.
    std::unique_ptr<VObject> table(VClass::createByName("SymbolTable"));
    ASSERT_NE(table, nullptr);
    EXPECT_NE(host.debugText().find("BUG: "), std::string::npos);
    EXPECT_NE(static_cast<SymbolTable*>(table.get())->programFileIndex(), nullptr);
}
