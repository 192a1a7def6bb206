#pragma once
// GdiObjectTable - the object table a drawing context keeps for its pens and
// brushes: slots handed out lowest free first, as the metafile format numbers
// them, plus the selected pen and brush with their defaults.

#include <cstdint>
#include <vector>

namespace numora {

class GdiObjectTable {
public:
    enum Kind : uint8_t { none = 0, pen = 1, brush = 2 };
    struct Object {
        Kind kind = none;
        uint32_t color = 0;
        int width = 0;
    };
    // Limits the table so a hostile picture cannot grow it without bound.
    static constexpr int maxObjects = 4096;

    // Answers the new object's index, -1 when the table is full.
    int add(Kind kind, uint32_t color, int width) {
        int index = 0;
        while (index < static_cast<int>(slots_.size()) && slots_[index].kind != none) ++index;
        if (index >= maxObjects) return -1;
        if (index == static_cast<int>(slots_.size())) slots_.emplace_back();
        slots_[index] = Object{kind, color, width};
        return index;
    }
    // False for an index that holds no object.
    bool select(int index) {
        const Object* o = find(index);
        if (o == nullptr) return false;
        if (o->kind == pen)
            pen_ = *o, penIndex_ = index;
        else
            brush_ = *o, brushIndex_ = index;
        return true;
    }
    bool remove(int index) {
        if (find(index) == nullptr) return false;
        if (index == penIndex_) pen_ = defaultPen(), penIndex_ = -1;
        if (index == brushIndex_) brush_ = defaultBrush(), brushIndex_ = -1;
        slots_[index] = Object{};
        return true;
    }
    const Object* find(int index) const {
        if (index < 0 || index >= static_cast<int>(slots_.size()) || slots_[index].kind == none) return nullptr;
        return &slots_[index];
    }
    // The number of slots ever in use at once, which the metafile header records.
    int highWater() const { return static_cast<int>(slots_.size()); }
    // Counts n slots as used before, all free now: a picture recorded on after another.
    void reserve(int n) {
        if (n > static_cast<int>(slots_.size()) && n <= maxObjects) slots_.resize(static_cast<size_t>(n));
    }
    // No object is left.
    bool allFree() const {
        for (const Object& o : slots_)
            if (o.kind != none) return false;
        return true;
    }
    const Object& currentPen() const { return pen_; }
    const Object& currentBrush() const { return brush_; }

    static Object defaultPen() { return Object{pen, 0x000000, 1}; }
    static Object defaultBrush() { return Object{brush, 0xFFFFFF, 0}; }

private:
    std::vector<Object> slots_;
    Object pen_ = defaultPen();
    Object brush_ = defaultBrush();
    int penIndex_ = -1;
    int brushIndex_ = -1;
};

}  // namespace numora
