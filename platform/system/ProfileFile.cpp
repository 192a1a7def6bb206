/*
 * Keeps a profile file as a vector of lines, each holding its text and its own line ending, so
 * text() rebuilds the file byte for byte. parse splits the text; value and setValue locate a
 * section with findSection and sectionEnd, then a key with findKey, using headerName and entryKey
 * to classify lines on each pass. Only setValue and removeSection change lines, and load sets the
 * oversized flag that makes save refuse.
 */
#include "platform/system/ProfileFile.h"

#include "platform/system/FileAccess.h"
#include "platform/system/PathText.h"

namespace numora {
namespace {

constexpr std::size_t npos = std::string::npos;

// Carriage return and newline are left out because parse has already split the lines on them.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != npos; }

// The name of a "[name]" header line, nothing for any other line.
std::optional<std::string_view> headerName(std::string_view line) {
    // Text after the first "]" is ignored, so "[ Main ] ; note" names "Main".
    line = trim(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    std::size_t close = line.find(']');
    if (close == npos) return std::nullopt;
    return trim(line.substr(1, close - 1));
}

// The key of a "key=value" line, nothing for comments, headers and other lines.
std::optional<std::string_view> entryKey(std::string_view line) {
    std::string_view t = trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '[') return std::nullopt;
    std::size_t eq = t.find('=');
    if (eq == npos) return std::nullopt;
    std::string_view key = trim(t.substr(0, eq));
    if (key.empty()) return std::nullopt;
    return key;
}

// Called only on lines where entryKey found an "=", so find never yields npos here.
std::string entryValue(std::string_view line) {
    // Only a matching pair is stripped: "\"a b\"" gives a b, while "'x\"" or a lone quote stays as
    // written.
    std::string_view v = trim(line.substr(line.find('=') + 1));
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return std::string(v);
}

}  // namespace

ProfileFile ProfileFile::parse(std::string_view text) {
    ProfileFile file;
    if (!text.empty() && text.back() == '\x1a')  // end-of-file mark of old editors
        text.remove_suffix(1);
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t brk = text.find_first_of("\r\n", pos);
        Line line;
        if (brk == npos) {
            line.content = std::string(text.substr(pos));
            pos = text.size();
        } else {
            line.content = std::string(text.substr(pos, brk - pos));
            // "\r\n" is one ending of two bytes; a lone "\r" or "\n" is one byte. Example:
            // "a\r\r\nb" gives "a" with "\r", "" with "\r\n", then "b" with no ending. A text
            // ending in a break gets no empty last line.
            std::size_t len = (text[brk] == '\r' && brk + 1 < text.size() && text[brk + 1] == '\n') ? 2 : 1;
            line.ending = std::string(text.substr(brk, len));
            pos = brk + len;
        }
        file.lines_.push_back(std::move(line));
    }
    return file;
}

ProfileFile ProfileFile::load(const std::string& path, bool* ok) {
    std::string data;
    FileRead got = readWholeFile(path, maxFileBytes, data);
    // Missing counts as success so that writeString can create a new file.
    if (ok) *ok = got == FileRead::Ok || got == FileRead::Missing;
    ProfileFile result;
    // The oversized flag makes save refuse, so an empty profile never overwrites a large file.
    if (got == FileRead::TooLarge)
        result.oversized_ = true;
    else if (got == FileRead::Ok)
        result = parse(data);
    return result;
}

std::size_t ProfileFile::findSection(std::string_view section) const {
    std::string_view wanted = trim(section);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        auto name = headerName(lines_[i].content);
        // Answers the line after the header; with duplicate sections, the first wins.
        if (name && equalsCaseBlind(*name, wanted)) return i + 1;
    }
    return npos;
}

std::size_t ProfileFile::sectionEnd(std::size_t begin) const {
    std::size_t i = begin;
    while (i < lines_.size() && !headerName(lines_[i].content)) ++i;
    return i;
}

std::size_t ProfileFile::findKey(std::size_t begin, std::size_t end, std::string_view key) const {
    std::string_view wanted = trim(key);
    for (std::size_t i = begin; i < end; ++i) {
        auto k = entryKey(lines_[i].content);
        if (k && equalsCaseBlind(*k, wanted)) return i;
    }
    return npos;
}

std::optional<std::string> ProfileFile::value(std::string_view section, std::string_view key) const {
    std::size_t begin = findSection(section);
    if (begin == npos) return std::nullopt;
    // Only the first matching section is searched, even if a later duplicate holds the key.
    std::size_t at = findKey(begin, sectionEnd(begin), key);
    if (at == npos) return std::nullopt;
    return entryValue(lines_[at].content);
}

std::string ProfileFile::newLineEnding() const {
    for (const Line& l : lines_)
        if (!l.ending.empty()) return l.ending;
    return "\n";
}

bool ProfileFile::setValue(std::string_view section, std::string_view key, std::string_view value) {
    section = trim(section);
    key = trim(key);
    // A key starting with ";" or "[" would read back as a comment or header. An "=" in the value
    // is allowed, because entryValue splits at the first one.
    if (hasLineBreak(section) || section.find(']') != npos || hasLineBreak(key) || key.empty() ||
        key.find('=') != npos || key.front() == ';' || key.front() == '[' || hasLineBreak(value))
        return false;
    // Taken from the existing lines before any insertion.
    const std::string eol = newLineEnding();
    std::string entry = std::string(key) + "=" + std::string(value);
    std::size_t begin = findSection(section);
    if (begin != npos) {
        std::size_t end = sectionEnd(begin);
        std::size_t at = findKey(begin, end, key);
        if (at != npos) {
            // Keep the key as the file spells it.
            std::string spelt(*entryKey(lines_[at].content));
            lines_[at].content = spelt + "=" + std::string(value);
            return true;
        }
        std::size_t insertAt = end;
        while (insertAt > begin && trim(lines_[insertAt - 1].content).empty()) --insertAt;
        // A final line without an ending gets one, so the new entry starts on its own line.
        if (insertAt > 0 && lines_[insertAt - 1].ending.empty()) lines_[insertAt - 1].ending = eol;
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), Line{entry, eol});
        return true;
    }
    if (!lines_.empty() && lines_.back().ending.empty()) lines_.back().ending = eol;
    lines_.push_back(Line{"[" + std::string(section) + "]", eol});
    lines_.push_back(Line{entry, eol});
    return true;
}

bool ProfileFile::removeSection(std::string_view section) {
    bool removed = false;
    // The search restarts after each erase, because indices shift; each erase runs from the header
    // (begin - 1) to the body's end.
    for (std::size_t begin = findSection(section); begin != npos; begin = findSection(section)) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(begin - 1),
                     lines_.begin() + static_cast<std::ptrdiff_t>(sectionEnd(begin)));
        removed = true;
    }
    return removed;
}

std::string ProfileFile::text() const {
    std::string out;
    for (const Line& l : lines_) {
        out += l.content;
        out += l.ending;
    }
    return out;
}

bool ProfileFile::save(const std::string& path) const { return !oversized_ && replaceFile(path, text()); }

std::string ProfileFile::readString(const std::string& path, std::string_view section, std::string_view key,
                                    std::string_view fallback) {
    // An unreadable or missing file reads as empty, giving the fallback.
    auto v = load(path).value(section, key);
    return v ? *v : std::string(fallback);
}

bool ProfileFile::writeString(const std::string& path, std::string_view section, std::string_view key,
                              std::string_view value) {
    bool ok = false;
    ProfileFile file = load(path, &ok);
    // A file that exists but cannot be read is left alone rather than replaced by one entry.
    if (!ok) return false;
    return file.setValue(section, key, value) && file.save(path);
}

}  // namespace numora
