#pragma once
// A shared library loaded at run time (VISA library, function modules). A name with a
// `/` is loaded from that path exactly; a bare name goes through the system's library
// search, which never includes the current directory by itself. The library is closed
// when the object is destroyed.

#include <string>

namespace numora {

class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;

    // Loads the library (closing any held before); false with errorText() on failure.
    bool open(const char* name);
    void close();
    bool isOpen() const { return handle_ != nullptr; }

    // Address of an exported symbol, null when missing or nothing is open.
    void* symbol(const char* name) const;

    template <class Fn>
    Fn function(const char* name) const {
        return reinterpret_cast<Fn>(symbol(name));
    }

    // Why the last open or symbol lookup failed ("" after success).
    const std::string& errorText() const { return error_; }

private:
    void* handle_ = nullptr;
    mutable std::string error_;
};

}  // namespace numora
