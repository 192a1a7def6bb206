#pragma once
// A text of bytes (8-bit character codes; no encoding is assumed), archived as a string.
// Kept as std::string so lengths are explicit and the text may hold any byte.

#include <string>
#include <string_view>

#include "platform/classlib/VObject.h"

class VString : public VObject {
public:
    static const VClass classInfo;

    VString() = default;
    VString(const char* text) : text_(text ? text : "") {}
    VString(std::string_view text) : text_(text) {}
    VString(std::string text) : text_(std::move(text)) {}

    const VClass* iam() const override { return &classInfo; }
    bool readFrom(VArchiver& archive) override;
    bool storeOn(VArchiver& archive) const override;

    const char* gets() const { return text_.c_str(); }
    const std::string& str() const { return text_; }
    std::string& str() { return text_; }
    std::string_view view() const { return text_; }
    int length() const { return static_cast<int>(text_.size()); }
    bool isEmpty() const { return text_.empty(); }

    void puts(std::string_view text) { text_.assign(text); }
    void append(std::string_view text) { text_.append(text); }
    void clear() { text_.clear(); }
    // Lower-cases the ASCII letters (the case-blind key of a name).
    void toLower();

    // Byte-wise comparison: -1, 0 or 1.
    int compare(std::string_view other) const;
    bool equalsCaseBlind(std::string_view other) const;

    friend bool operator==(const VString& a, const VString& b) { return a.text_ == b.text_; }
    friend bool operator==(const VString& a, std::string_view b) { return a.text_ == b; }
    friend bool operator==(const VString& a, const char* b) { return a.text_ == (b ? b : ""); }

private:
    std::string text_;
};
