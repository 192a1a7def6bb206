/*
 * Keeps one process-wide name-to-descriptor map: each VClass constructor adds itself under the
 * mutex and each destructor removes its own entry, so find and createByName see only live
 * descriptors. isA walks the base links depth first.
 */
#include "platform/classlib/VClass.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string_view>

#include "platform/classlib/VObject.h"
#include "platform/system/DebugOutput.h"

namespace {

struct Registry {
    std::mutex mutex;
    // Keys view the descriptors' own name_ text, so that text must stay valid while its descriptor
    // is registered.
    std::map<std::string_view, const VClass*> byName;
};

// Never destroyed, so descriptors of any translation unit may unregister at exit in any
// order.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

}  // namespace

VClass::VClass(const char* name, CreateFn create, std::size_t size, std::initializer_list<const VClass*> bases)
    : name_(name ? name : ""), create_(create), size_(size) {
    for (const VClass* b : bases) {
        // Null bases are dropped and any past the third are ignored, so baseCount_ stays within
        // 0..maxBases.
        if (b && baseCount_ < maxBases) bases_[baseCount_++] = b;
    }
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto [it, inserted] = r.byName.emplace(std::string_view(name_), this);
    // On a duplicate name the earlier descriptor keeps the entry; this one is only reported.
    if (!inserted) numora::debugPrintf("BUG: %s - %d\r\n", name_, 1);
}

VClass::~VClass() {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byName.find(std::string_view(name_));
    // Checks the owner so that a duplicate which lost the insert cannot erase the winner's entry.
    if (it != r.byName.end() && it->second == this) r.byName.erase(it);
}

bool VClass::isA(const VClass& other) const {
    // Class graphs are a few levels deep; walk them with a small explicit stack.
    const VClass* stack[64];
    int top = 0;
    stack[top++] = this;
    while (top > 0) {
        const VClass* c = stack[--top];
        if (c == &other) return true;
        for (int i = 0; i < c->baseCount_ && top < 64; ++i) stack[top++] = c->bases_[i];
    }
    return false;
}

VObject* VClass::create() const { return create_ ? create_() : nullptr; }

const VClass* VClass::find(const char* name) {
    if (!name) return nullptr;
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byName.find(std::string_view(name));
    return it == r.byName.end() ? nullptr : it->second;
}

VObject* VClass::createByName(const char* name) {
    const VClass* c = find(name);
    return c ? c->create() : nullptr;
}
