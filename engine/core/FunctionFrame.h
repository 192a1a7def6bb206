// FunctionFrame - one compiled user function.
//
// A function file compiles once into a frame: its local table, which serves
// as the prototype of every call's locals (a name keeps its position in the
// prototype and in each call), the code of its body from word 0, and the
// numbers of declared outputs and inputs. The frame is the value of the
// function's entry in the global table and owns its table and code. A copy
// (a function entered again under other letter case) owns copies of both.
//
// A function may lose its entry while it runs (cleared, compiled again, assigned over by
// a statement of its own): its owner then lets go of it through release(), and the frame
// lives on until the last call running it has ended, so no call reads freed code.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/classlib/VObject.h"

class QalixProgram;
class SymbolTable;
class MachineContainr;

class FunctionFrame : public VObject {
public:
    static const VClass classInfo;
    static constexpr int maxNameLength = 50;

    // An empty frame (made by class name before a library record is read into it).
    FunctionFrame();
    // Takes over the parser's table (the pointer becomes null) and copies the
    // parser's words [first, end) into a new container from index 0.
    FunctionFrame(QalixProgram* engine, SymbolTable*& table, const MachineContainr& code, int outputs, int inputs,
                  int first, int end, const char* name);
    FunctionFrame(const FunctionFrame& other);
    FunctionFrame& operator=(const FunctionFrame&) = delete;
    ~FunctionFrame() override;
    const VClass* iam() const override { return &classInfo; }

    void copyFrom(const FunctionFrame& other);
    void setName(const char* name);

    // The owner lets go: the frame goes now, or when its last running call ends.
    static void release(FunctionFrame* frame) {
        if (frame == nullptr) return;
        if (frame->runningCalls > 0)
            frame->released = true;
        else
            delete frame;
    }
    // Inline: every call marks its start and its end.
    void callStarts() { ++runningCalls; }
    void callEnds() {
        if (--runningCalls == 0 && released) delete this;
    }

    QalixProgram* engine = nullptr;
    SymbolTable* table = nullptr;
    MachineContainr* code = nullptr;
    int32_t scratch = 0;
    int32_t declaredOutputs = 0;
    int32_t declaredInputs = 0;
    char name[maxNameLength + 1] = {};
    // The name followed by ".m", as error traces show it: made once here, copied whole by every call.
    char traceName[maxNameLength + 3] = ".m";
    // Whether the table holds "nargin" or "nargout" (case-blind), worked out once for a
    // table of countNamesFor entries, so that a call looks for them only when they are there.
    int32_t countNamesFor = -1;
    bool countNames = false;
    // The call plan, worked out with countNames for that table: when every position takes a
    // cell of its own that the plan alone fills (an output, an input, or a local that starts
    // as its prototype entry without a value), a call fills each by its role: 0 a local,
    // k > 0 output k, -k input k.
    const SymbolTable* planTable = nullptr;
    bool plainCall = false;
    // Whether the roles name every declared output and input: a plain call then fills both
    // argument lists whole, and the lists need no emptying between calls.
    bool rolesFillLists = false;
    std::vector<int32_t> roles;
    // Names the plan, never 0 and never reused: a call frame that set up its kept table and
    // argument lists under this plan may serve the next call of it without setting them up again.
    uint64_t planStamp = 0;
    // Calls running this frame's code now, and whether its owner has let go of it.
    int32_t runningCalls = 0;
    bool released = false;
};
