#pragma once
// INI profile files with the semantics programs written for profile files expect:
// "[section]" headers and "key=value" entries, sections and keys matched without regard
// to (ASCII) case, the first matching section and the first matching key in it winning,
// white space around keys and values ignored and one pair of matching quotes around a
// value dropped. Rewriting keeps every other line of the file byte for byte and in its
// order (comments, blank lines, duplicates, lines it does not understand), so a file a
// user edited by hand stays as it was apart from the one value written.
//
// Files are outside input: a file larger than maxFileBytes reads as empty and is never
// rewritten. A write goes to a fresh temporary file beside the target that is then
// renamed over it, so a failed write leaves the previous file whole and reports failure.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace numora {

class ProfileFile {
public:
    static constexpr std::size_t maxFileBytes = 4u << 20;

    // Every line kept as read; new lines end the way the file's first line does ("\n" for
    // a file without line ends).
    static ProfileFile parse(std::string_view text);

    // The file at path; a missing, unreadable or oversized file gives an empty profile.
    // ok (when given) tells whether the file was read or is simply missing (true), or
    // exists but could not be read (false).
    static ProfileFile load(const std::string& path, bool* ok = nullptr);

    // The value of key in section, nothing when either is absent.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;

    // Sets key in section: the first matching entry's line is rewritten in place, else the
    // entry is added after the section's last non-blank line, else the section is added at
    // the end. Sections and keys holding line breaks (or "]" in a section, "=" in a key)
    // and values holding line breaks are refused (false, nothing changes).
    bool setValue(std::string_view section, std::string_view key, std::string_view value);

    // Removes every section of that name with all its lines; true when one was there.
    bool removeSection(std::string_view section);

    // The whole file as it would be written.
    std::string text() const;

    // Writes text() to path through a temporary file and a rename; false on any failure,
    // the previous file then unchanged.
    bool save(const std::string& path) const;

    // One lookup or one write through a file, as the profile calls of programs do.
    static std::string readString(const std::string& path, std::string_view section, std::string_view key,
                                  std::string_view fallback);
    static bool writeString(const std::string& path, std::string_view section, std::string_view key,
                            std::string_view value);

private:
    struct Line {
        std::string content;  // without its line end
        std::string ending;   // "\r\n", "\n", "\r" or "" (last line)
    };

    // Index of the first line of section's body (after its header), or npos.
    std::size_t findSection(std::string_view section) const;
    // End of the body starting at begin: the next header or the end of the file.
    std::size_t sectionEnd(std::size_t begin) const;
    // Index of the first entry for key in [begin, end), or npos.
    std::size_t findKey(std::size_t begin, std::size_t end, std::string_view key) const;
    std::string newLineEnding() const;

    std::vector<Line> lines_;
    bool oversized_ = false;
};

}  // namespace numora
