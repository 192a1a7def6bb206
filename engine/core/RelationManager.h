// RelationManager - the relations t := e of an engine: t follows e, so when a
// variable that e reads changes, e runs again and t takes the new value.
//
// Each variable that is a relation's target or input holds a slot (keyed by
// its global symbol index, 0 marks a free slot). Slot s's array element is
// the code of s's relation (null when s only feeds others); D(u, s) = 1 when
// u's relation reads s's variable; L(s) is s's evaluation level, the length
// of the longest path to it from a variable that reads nothing. A change of
// a variable recomputes every relation that depends on it, directly or not,
// once each, in level order, so every relation sees its inputs' final values.
//
// A definition enters when its statement runs (define: begin, add one per
// input, end), never while the statement compiles (RelationDefinition), so
// until then the relation it replaces stays in force and stores recompute it.
// Until the definition ends the manager can put everything back as it was: a
// definition that would close a cycle leaves no trace, and the relation it
// would have replaced stays. The statement asks first (refuses), before its
// expression runs, so a refused statement changes nothing at all.
//
// A store recomputes in passes. The first pass runs, in level order, every
// relation depending on the stored variable. A store made while a pass runs (by
// a relation's own expression, by an evaluated text, by a host answering a
// notice) never recomputes from inside it: it marks the variable, and the next
// pass runs the relations that read a marked variable since they last ran, and
// those depending on them. Within one outside store a relation runs at most
// twice, so a relation that feeds itself, or a host that writes back what it is
// told, ends; nothing nests, so no depth of relations reaches the C++ stack.
// A relation whose code fails keeps its target's value, and so do the
// relations reading it, directly or not, for the rest of the store; the others
// still run, and the first failure stands as the store's error once they have.
// An abort stops the whole store.
// A host's store that comes while a pass runs but not in answer to its notice
// (a host serving its own calls where the recomputation yields) is a store of
// its own: its value is in place at once, and the relations it
// changes run after the store in progress, with runs of their own, so a host
// that stores again and again is never cut short. A host's store into the
// target whose relation's code runs at that moment ends that relation, and its
// value is what stays once the code has run (the engine keeps a copy).
//
// A statement that defines a relation is followed from its opening word to its closing
// word: a store made meanwhile (its own expression's evaluation storing an input, by an
// evaluated text or in a keyboard session inside a call) is followed as a store during a
// recomputation is: once the definition has entered, its relation runs once more (and
// those reading its target follow), so when the statement ends its target equals its
// expression. That run counts as a pass of the store that called for it: the statement's
// evaluation was the relation's first run, and a relation that store ran twice runs no
// more. The relation words act while such a statement is open, even before any relation
// exists.
//
// A statement whose own evaluation defines its target anew (an evaluated text
// of its expression) gives way to that definition, as a recomputation does: the
// relation made inside stays in force and runs once more, so the statement ends
// with its target equal to the relation in force.
//
// Such a statement shows its target once, with the value it ends with: when its
// display comes while its own evaluation has stored an input or defined its
// target anew, the display waits until the relation has run once more (before
// the relations reading the target run again); a display of the target by that
// run stands for it.
//
// A relation follows every name its expression reads, whatever the name meant
// when it ran: a name read as a function, built-in or constant is kept with the
// relation (by its key), and when a variable of that name is stored (however it
// came to exist) the relation reads that variable from then on and runs again
// with the others reading it. A variable stored is looked up among those names
// once until the names change, so while no relation reads such a name a store
// costs what it did.
//
// Codes are never freed while a recomputation runs (a relation's code may be
// the one running); they wait until the recomputation ends.
//
// D is kept as lists of links (the slots each slot reads, the slots that read
// it) rather than as an n x n matrix, so that a definition costs what it
// touches: the cycle check runs only from the new relation's inputs (the
// relations before it hold none), the levels change only from the defined slot
// on, and putting a failed definition back restores the rows it changed rather
// than the whole table. A chain of thousands of relations defines quickly: a
// variable finds its slot through a map, the lowest free slot is kept in a set,
// a definition keeps aside only the slot values it overwrites (an undo log
// played back newest first), and a new relation that nothing reads skips the
// cycle search (a cycle through it would need a reader). A statement run again
// (a loop) whose definition is the relation in force changes nothing, so it
// costs a comparison of its words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/classlib/VObjArray.h"
#include "platform/numerics/IntGenMat.h"

class QalixProgram;
class MachineContainr;
struct RelationDefinition;

class RelationManager : public VObjArray {
public:
    static const VClass classInfo;
    static constexpr int firstSize = 10;

    RelationManager();
    explicit RelationManager(QalixProgram* engine);
    ~RelationManager() override;
    RelationManager(const RelationManager&) = delete;
    RelationManager& operator=(const RelationManager&) = delete;
    const VClass* iam() const override { return &classInfo; }

    // The slot of var; when absent, -1 unless create is set, then a new slot (the tables
    // grow by half when none is free).
    int findSlot(int var, int create);
    // A definition of var begins: its relation goes (kept aside until the definition ends).
    int beginRelation(int var);
    // var is an input of the relation being defined; answers var's slot, -1 outside a definition.
    int addDependency(int var);
    // The definition of var ends with the words first to end - 1 of code; answers whether it
    // entered. A definition that closes a cycle is undone (error "Circular Cascader !").
    bool endRelation(int var, const MachineContainr* code, int first, int end);
    // The definition under way did not end: everything is put back as it was.
    void abandonRelation();
    // var is assigned plainly: its relation goes; var still feeds the relations that read it.
    void removeRelation(int var);
    // var is deleted: its relation and the relations that read it go.
    void removeWithDependents(int var);
    // Every relation goes (clear).
    void reset();

    // The display of var, queued by a display word just before at in code run at call depth
    // depth, is the display of the relation statement open there whose value its own
    // evaluation replaces before the statement closes (it stored an input or defined the
    // target anew): it is held, to be shown when the statement closes. Answers whether so.
    bool holdsDisplay(int var, const MachineContainr* code, int32_t at, int depth);
    // var was displayed: a display held for it is given.
    void displayed(int var) {
        if (var == heldDisplay_) heldDisplay_ = 0;
    }
    // Whether entering definition would close a cycle with the relations in force (the
    // target's own relation, which it would replace, left out).
    bool refuses(const RelationDefinition& definition);
    // The statement of definition ran: it enters, its code the words of code it names,
    // replacing the target's relation. One that closes a cycle after all is refused
    // (error "Circular Cascader !") and the target, which the statement assigned, is left a
    // plain variable.
    void define(const RelationDefinition& definition, const MachineContainr* code);
    // Whether definition, its code the words of code it names, is the relation in force for
    // its target: the same words.
    bool inForce(const RelationDefinition& definition, const MachineContainr* code) const;
    // The statement of definition opens (depth: the engine's call depth; statements opened
    // at that depth or deeper did not end: an error left them). Stores are noted until it
    // closes, in define.
    void openStatement(const RelationDefinition& definition, const MachineContainr* code, int depth);
    // A run begins: no statement is open any more.
    void closeStatements();
    // var was read, as a variable, by the expression of code where its words named a function,
    // built-in or constant (the name meant the variable when they ran): the relation whose
    // code that is reads var from now on, or, for a relation statement open in code, its
    // definition will. A link that would close a cycle is refused (error "Circular
    // Cascader !").
    void noteReadInput(int var, const MachineContainr* code);

    // var changed: every relation depending on it with a level above fromLevel runs again,
    // in level order, the host told of each variable recomputed, then in further passes
    // those reading what the passes stored besides their targets (each at most twice).
    // A relation that fails holds back its readers; the first failure is the engine's
    // error afterwards. Called while a recomputation runs, it only marks var for the next
    // pass. Answers 0.
    int propagate(int var, int fromLevel);
    // var was stored by a host (QalixSetValue): propagate(var, 0), but while a recomputation
    // runs a store that does not answer its notice recomputes after it, as a store of its
    // own. Answers 0.
    int propagateHostStore(int var);
    // Whether the code of var's relation runs now for a store in progress and the host, served
    // where it yields, is not answering a notice: a host's store of var then comes after that
    // run (the engine keeps its value to put back once the code has run).
    bool runsNow(int var) const { return running_ > 0 && current_ != 0 && current_ == var && answeringNotice_ == 0; }

    // "Your relations are :" and a line per relation of level 1 and up, level by level,
    // or "No relations defined !"; then " ". Through the engine's print routine.
    void listToOutput();
    // The same relations' target names separated by ",", stopping at a whole name within
    // bytes (terminator included).
    void listToBuffer(char* buf, size_t bytes);

    // Set once an input was recorded, cleared when every slot is free, and while a relation
    // statement is open; the relation words of compiled code act only while it is set.
    bool exists() const { return relationsExist_ != 0 || !open_.empty(); }
    int slotCount() const { return size(); }
    // The level of var's slot, -1 for a variable without a slot.
    int levelOf(int var) const;
    bool hasRelation(int var);

private:
    int variableOf(int slot) const { return variables_(0, slot); }
    // findSlot without creating: var's slot, or for var 0 the lowest free slot; -1 when none.
    int slotOf(int var) const;
    // Every write of a slot's variable, level or code goes through these: they keep the map
    // and the free set current and log the old value while a definition can be undone.
    void setVariable(int slot, int var);
    void setLevel(int slot, int level);
    void setCode(int slot, MachineContainr* code);
    MachineContainr* codeOf(int slot) const;
    // Row s of D is all zero: s's variable reads nothing.
    bool readsNothing(int s) const { return reads_[size_t(s)].empty(); }
    bool readByNone(int s) const { return readBy_[size_t(s)].empty(); }
    // D(r, c) := 1 (r reads c), with the lists.
    void link(int r, int c);
    // Row s of D cleared: s reads nothing any more.
    void clearRow(int s);
    // Whether s reads, directly or not, its own variable: a search from s's inputs.
    bool closesCycle(int s);
    // Whether a search from the slots given, along what each slot's relation reads, meets one
    // of targets.
    bool reaches(std::vector<int> from, const std::vector<int>& targets);
    // The names the words of a relation's code read as a function, built-in or constant (the
    // target's own name left out).
    std::vector<std::string> namesReadBy(const MachineContainr* code, int32_t from, int32_t to, int target) const;
    // var's relation reads names; their old list goes (dropNamesRead alone: it reads none).
    void setNamesRead(int var, std::vector<std::string> names);
    void dropNamesRead(int var);
    // The targets of the relations that read var's name as a function, built-in or constant.
    const std::vector<int>* nameReadersOf(int var) const;
    // var was stored: the relations reading its name read it from now on.
    void followNames(int var);
    // The levels of the slots and of every slot reading them, directly or not, worked out
    // again after their rows changed, in dependency order.
    void relevel(const std::vector<int>& changed);
    void setExists(int value);
    // The engine's relation words act while relations exist or a statement is open.
    void updateLive();
    // var was stored: noted by the open statements that read it.
    void noteStore(int var);
    bool inputStoredInOpenStatement() const;
    // Keeps the first count open statements.
    void dropOpenStatements(size_t count);
    // The statement of definition closes: whether one of its inputs was stored while it was
    // open; read gets the inputs its run read beside those it was compiled with,
    // targetDefined whether a statement inside it defined its target, and displayHeld
    // whether its display waits (holdsDisplay).
    bool closeStatement(const RelationDefinition& definition, const MachineContainr* code, std::vector<int>* read,
                        bool* targetDefined, bool* displayHeld);
    // define without the held display: the definition enters, or the one its evaluation
    // made stands, and the relation runs once more where its value is stale.
    void enter(const RelationDefinition& definition, const MachineContainr* code, std::vector<int> read,
               bool inputStored, bool targetDefined);
    // Slot s's relation reads var's variable too (a link made outside a definition); false,
    // nothing changed, when that would close a cycle.
    bool linkRead(int s, int var);
    // The store of var's recomputation; with itself, var's own relation runs first (its
    // statement's evaluation stored an input).
    int recompute(int var, int fromLevel, bool itself);
    void updateExistsFromSlots();
    // Frees code now, or at the end of the running recomputation.
    void retire(MachineContainr* code);
    // The definition can no longer be undone; what it replaced is freed.
    void forgetSnapshot();
    void restoreSnapshot();
    // Name of a global symbol index, empty when there is none.
    std::string nameOf(int var) const;
    // Slot a comes before slot b: by level, then by slot.
    bool levelOrder(int a, int b) const {
        return levels_(0, a) != levels_(0, b) ? levels_(0, a) < levels_(0, b) : a < b;
    }
    // Slots of level 1 and up, by level, then by slot.
    std::vector<int> listedSlots() const;

    QalixProgram* engine_ = nullptr;
    // D, by slot: the slots whose variables its relation reads (D(slot, u) = 1 for each u),
    // and the slots whose relations read its variable.
    std::vector<std::vector<int>> reads_, readBy_;
    IntGenMat variables_;
    IntGenMat levels_;
    // variables_ inverted (variable -> slot, every slot in use), and the free slots.
    std::unordered_map<int, int> slotByVariable_;
    std::set<int> freeSlots_;
    // Slots seen by a search (cycle check, relevel, next pass), cleared in constant time by
    // moving to a new epoch, so a search costs what it visits rather than the table's size.
    struct SlotMarks {
        std::vector<uint32_t> stamp;
        uint32_t epoch = 0;
        void clear(int slots);
        bool has(int s) const { return stamp[size_t(s)] == epoch; }
        void add(int s) { stamp[size_t(s)] = epoch; }
    };
    SlotMarks seen_, ran_;
    // The targets of the relations that failed in the running store, and of those reading
    // them, directly or not: they keep their values for the rest of the store.
    std::unordered_set<int> held_;
    bool readsHeld(int slot) const;
    int slotUnderDefinition_ = -1;
    int relationsExist_ = 0;

    // What a definition changes, to put back when it fails: the rows of the slot whose
    // relation it replaces and of the slot it defines, the old values of the slots'
    // variables, levels and codes it overwrote (slots past the old size go whole), and the
    // table's size (a definition's inputs may make it grow).
    struct Change {
        enum Kind : char { variable, level, code } kind;
        int slot;
        int oldValue;
        VObject* oldCode;
    };
    struct Snapshot {
        bool valid = false;
        int size = 0;
        int replacedSlot = -1;
        std::vector<int> replacedReads;
        int definedSlot = -1;
        std::vector<Change> undo;
        int relationsExist = 0;
        // The relation the definition replaces, out of its slot until the definition ends.
        MachineContainr* replaced = nullptr;
    };
    Snapshot snapshot_;

    // The relations to run in the next pass, as (variable, slot), in level order: those with a
    // level above fromLevel that read a marked variable after they last ran, and those
    // reading such a relation's target. The list is the manager's own, overwritten by the
    // next call.
    const std::vector<std::pair<int, int>>& nextPass(int fromLevel);
    // What nextPass works with, kept from pass to pass so that a pass allocates nothing: the
    // marked slots with their latest marks, the slots reached, the relations planned, the list.
    SlotMarks marked_;
    std::vector<uint64_t> markedAt_;
    std::vector<int> queue_, plan_;
    std::vector<std::pair<int, int>> targets_;

    // Set while a recomputation runs; the variable whose relation runs now (its own store is
    // no mark); stores marked for the next pass with their times; each relation's runs and
    // the time it last started, by variable.
    int running_ = 0;
    int current_ = 0;
    uint64_t clock_ = 0;
    std::vector<std::pair<int, uint64_t>> marks_;
    struct Runs {
        int count = 0;
        uint64_t started = 0;
    };
    std::unordered_map<int, Runs> runs_;
    std::vector<MachineContainr*> retired_;
    // A relation that leads the next pass whatever was marked (recompute with itself).
    int forced_ = 0;
    // The statements open, innermost last, each with its target, its inputs (a range of
    // openInputs_), whether one of them was stored since it opened and whether a statement
    // inside it defined its target.
    struct OpenStatement {
        const MachineContainr* code;
        int32_t openAt;
        int depth;
        int target;
        size_t inputsFrom, inputsTo;
        bool inputStored;
        bool targetDefined;
        bool displayHeld;
        // Inputs its expression read where its words named something else (noteReadInput).
        std::vector<int> read;
    };
    std::vector<OpenStatement> open_;
    std::vector<int> openInputs_;
    // The most runs of each relation that one store of an open statement's input caused.
    std::unordered_map<int, int> openRuns_;
    // Set while the host hears of a recomputed variable; host stores waiting for the store
    // in progress to end, by variable, each once (its value is read when its relations run).
    int answeringNotice_ = 0;
    std::vector<int> waitingStores_;
    // The target whose statement's held display is due once the statement's last run is
    // over, unless a display of it came meanwhile; 0 none.
    int heldDisplay_ = 0;

    // The names each relation reads as a function, built-in or constant, by target, and the
    // targets reading each name; the variables looked up among them since they last changed
    // (stamped with namesEpoch_, by global index).
    std::unordered_map<int, std::vector<std::string>> namesRead_;
    std::unordered_map<std::string, std::vector<int>> nameReaders_;
    std::vector<uint32_t> nameChecked_;
    uint32_t namesEpoch_ = 1;
};
