// MachineContainr - a growable array of 32-bit code words.
//
// Every parser writes the code it compiles into one of these and every
// compiled function keeps one; the run loop reads the word array directly.
// The array grows by 90 words, or by a quarter of its capacity once that is
// more, so compiling a long function copies its words a bounded number of
// times; words never written read as -1, so a half-built code array is
// recognisable. The count is one more than the
// index written last: parsers always finish with an emitted word, so it ends
// as the length of the code.
//
// A few words past the end read as STOP, so the run loop may read a word's
// operands without a bounds test. The run loop's decoded form of the words
// (DecodedCode) hangs here too; any change of the words drops it. So do the
// relation definitions compiled into the words (RelationDefinition), which
// their statements enter when they run; they go with the words they belong to.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/RelationDefinition.h"
#include "platform/classlib/VObject.h"

class MachineContainr : public VObject {
public:
    static const VClass classInfo;
    // The least growth; larger arrays grow by capacity / growDivisor words.
    static constexpr int32_t growStep = 90;
    static constexpr int32_t growDivisor = 4;
    static constexpr int32_t initialCapacity = 10;
    // Words past the end that read as STOP.
    static constexpr int32_t padding = 4;

    // What a reader of the words keeps beside them; dropped by any change.
    class Decoded {
    public:
        virtual ~Decoded() = default;
    };

    MachineContainr();
    explicit MachineContainr(int ignored);
    ~MachineContainr() override;
    const VClass* iam() const override { return &classInfo; }
    MachineContainr(const MachineContainr&) = delete;
    MachineContainr& operator=(const MachineContainr&) = delete;

    // Writes word at index, growing the array until index + 1 words fit; count := index + 1.
    // False (nothing written) for a negative index or when memory runs out.
    bool put(int32_t index, int32_t word);
    // Writes a call's symbol word anew in place (its callee found again under its name), keeping
    // the decoded form: the loop reads no form of an operand, and code running now may hold it.
    void rebindOperand(int32_t index, int32_t word) {
        if (words_ != nullptr && index >= 0 && index < count_) words_[index] = word;
    }
    // The word at index, -1 outside the allocated words.
    int32_t get(int32_t index) const;
    // The double held in words index (low half) and index + 1 (high half); 0 outside.
    double getDouble(int32_t index) const;
    int32_t* words() { return words_; }
    const int32_t* words() const { return words_; }
    int32_t capacity() const { return capacity_; }
    int32_t count() const { return count_; }

    // New array of n words keeping the first min(capacity, n); the rest read -1.
    bool resize(int32_t n);
    // Grows by growStep words or capacity / growDivisor, whichever is more
    // (never past INT32_MAX - padding); false when no word can be added.
    bool grow();
    virtual void clear();
    Decoded* decoded() const { return decoded_.get(); }
    void setDecoded(std::unique_ptr<Decoded> d) { decoded_ = std::move(d); }
    virtual void copyFrom(const MachineContainr& other);

    // A relation definition compiled into these words, after every one kept so far.
    void addRelation(RelationDefinition definition);
    // The definition whose opening or closing word is at index; null for none.
    const RelationDefinition* relationAt(int32_t index) const;
    // The definition whose statement holds the word at index, after its opening word up to
    // its closing word; null for none.
    const RelationDefinition* relationAround(int32_t index) const;
    // The definitions from index on go: their words are being compiled anew.
    void dropRelationsFrom(int32_t index);
    // Whether the words name the running call's own variables (a function body, a line of a
    // keyboard session held in a function): a name's meaning is then asked of the call's
    // table, else of the global table (the command level, scripts, evaluated text).
    bool namesLocals() const { return namesLocals_; }
    void setNamesLocals(bool on) { namesLocals_ = on; }
    // Whether the words are a compiled function's body, which runs only with that function's
    // calls' tables (their names are its prototype's): the engine may keep what it worked out
    // about those names here (QalixProgram::shadowOf).
    bool isFunctionBody() const { return functionBody_; }
    void setFunctionBody() {
        namesLocals_ = true;
        functionBody_ = true;
    }
    // For a function body: the mark its reads of names ask about (SymbolEntry::LOCAL_SHARED, or
    // 0 when no variable of its calls can have the name of a function, built-in or constant),
    // and the global table's local-names stamp it was worked out at (0: not yet).
    uint64_t localShadowStamp = 0;
    uint32_t localShadow = 0;
    // Archive form: capacity, count, word size 4, count, then count words as bytes.
    bool storeOn(VArchiver& archive) const override;
    // Reads the archive form back; false (container left empty) on a damaged record.
    bool readFrom(VArchiver& archive) override;

private:
    int32_t* words_ = nullptr;
    int32_t capacity_ = 0;
    int32_t count_ = 0;
    int32_t spare_ = 0;
    std::unique_ptr<Decoded> decoded_;
    // In code order, so by both their opening and their closing words.
    std::vector<RelationDefinition> relations_;
    bool namesLocals_ = false;
    bool functionBody_ = false;
};
