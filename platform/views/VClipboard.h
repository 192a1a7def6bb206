#pragma once
// VClipboard - the desktop programs' clipboard through one replaceable store:
// the desktop's clipboard by default, a plain map in tests. Contents are
// formats named by MIME type holding bytes; "text/plain" carries the
// engine's 8-bit codes (Latin-1 on the Qt side). What comes back is outside
// input: its reader checks it.

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace numora {

class VClipboard {
public:
    static constexpr const char* text = "text/plain";
    using Formats = std::map<std::string, std::string>;
    struct Store {
        // Replaces the whole contents; false when the clipboard could not be set.
        std::function<bool(const Formats&)> set;
        // The bytes of one format, nothing when the clipboard holds none.
        std::function<std::optional<std::string>(const std::string& format)> get;
    };

    static bool set(const Formats& formats);
    static std::optional<std::string> get(const std::string& format);
    // Replaces the store; an empty store restores the desktop's clipboard.
    static void setStore(Store store);
};

}  // namespace numora
