#include "platform/system/DynamicLibrary.h"

#include <dlfcn.h>

#include <utility>

namespace numora {

DynamicLibrary::~DynamicLibrary() { close(); }

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), error_(std::move(other.error_)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, nullptr);
        error_ = std::move(other.error_);
    }
    return *this;
}

bool DynamicLibrary::open(const char* name) {
    close();
    error_.clear();
    if (!name || !*name) {
        error_ = "no library name";
        return false;
    }
    // A name without a `/` goes through the loader's own search (system directories and
    // the configured library path); dlopen never looks in the current directory for it.
    handle_ = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = dlerror();
        error_ = why ? why : "cannot load library";
        return false;
    }
    return true;
}

void DynamicLibrary::close() {
    if (handle_) {
        dlclose(handle_);
        handle_ = nullptr;
    }
}

void* DynamicLibrary::symbol(const char* name) const {
    error_.clear();
    if (!handle_ || !name) {
        error_ = "no library open";
        return nullptr;
    }
    dlerror();
    void* p = dlsym(handle_, name);
    if (!p) {
        const char* why = dlerror();
        error_ = why ? why : "symbol not found";
    }
    return p;
}

}  // namespace numora
