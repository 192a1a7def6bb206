#pragma once
// Class descriptors and the class registry. Every class of the system describes itself
// with one VClass {name, create function, object size, up to three bases}; the
// descriptor registers itself by name when it is constructed, so objects can be made
// from a class name, every object answers its descriptor (VObject::iam) and class tests
// follow the bases. A class declares `static const VClass classInfo;` and overrides
// iam(); its .cpp defines the descriptor:
//
//   const VClass Foo::classInfo("Foo", vclassFactory<Foo>(), sizeof(Foo),
//                               {&Bar::classInfo});
//
// The registry is process-wide and locked, so classes of modules loaded later may
// register and unregister while engines run.

#include <cstddef>
#include <initializer_list>
#include <type_traits>

class VObject;

class VClass {
public:
    using CreateFn = VObject* (*)();
    static constexpr int maxBases = 3;

    VClass(const char* name, CreateFn create, std::size_t size, std::initializer_list<const VClass*> bases = {});
    ~VClass();
    VClass(const VClass&) = delete;
    VClass& operator=(const VClass&) = delete;

    const char* name() const { return name_; }
    std::size_t size() const { return size_; }
    int baseCount() const { return baseCount_; }
    const VClass* base(int i) const { return i >= 0 && i < baseCount_ ? bases_[i] : nullptr; }

    // True when this class is `other` or derives from it through any of its bases.
    bool isA(const VClass& other) const;

    // A new default object of this class; null when the class has no create function.
    VObject* create() const;

    // The descriptor registered under name (exact spelling), or null.
    static const VClass* find(const char* name);
    // A new object of the class registered under name, or null.
    static VObject* createByName(const char* name);

private:
    const char* name_;
    CreateFn create_;
    std::size_t size_;
    const VClass* bases_[maxBases] = {nullptr, nullptr, nullptr};
    int baseCount_ = 0;
};

template <class T>
VObject* vclassCreate() {
    return new T();
}

// The create function of T, or null when T cannot be made by default.
template <class T>
constexpr VClass::CreateFn vclassFactory() {
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        return &vclassCreate<T>;
    else
        return nullptr;
}
