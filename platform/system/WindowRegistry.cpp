/*
 * Hands out ids for objects and keeps two maps in step: id to object and kind, and object to id.
 * An id can be resolved only through its kind. A removal clears both directions.
 */
#include "platform/system/WindowRegistry.h"

#include <mutex>
#include <unordered_map>

namespace numora {

namespace {

struct Entry {
    void* object;
    int kind;
};

struct Table {
    std::mutex mutex;
    std::unordered_map<int32_t, Entry> entries;
    std::unordered_map<const void*, int32_t> ids;
    // The next id to give out; ids start at 1 so that 0 can mean no window.
    int32_t next = 1;
};

Table& table() {
    static Table t;
    return t;
}

}  // namespace

int32_t WindowRegistry::add(void* object, int kind) {
    if (object == nullptr) return 0;
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto known = t.ids.find(object);
    // Adding an object that is already registered answers its existing id and keeps the kind it
    // was first added with.
    if (known != t.ids.end()) return known->second;
    // Ids only grow; after 2^31 - 1 windows the table refuses rather than reuse one.
    if (t.next <= 0) return 0;
    const int32_t id = t.next++;
    t.entries[id] = Entry{object, kind};
    t.ids[object] = id;
    return id;
}

void* WindowRegistry::find(int32_t id, int kind) {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.entries.find(id);
    // A live id with a different kind answers null, just like an unknown id.
    return it != t.entries.end() && it->second.kind == kind ? it->second.object : nullptr;
}

int WindowRegistry::kindOf(int32_t id) {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.entries.find(id);
    return it == t.entries.end() ? -1 : it->second.kind;
}

int32_t WindowRegistry::idOf(const void* object) {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.ids.find(object);
    return it == t.ids.end() ? 0 : it->second;
}

void WindowRegistry::remove(int32_t id) {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.entries.find(id);
    if (it == t.entries.end()) return;
    // Both maps are cleared, so adding the same address again later gives it a new id.
    t.ids.erase(it->second.object);
    t.entries.erase(it);
}

}  // namespace numora
