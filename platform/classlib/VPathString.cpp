/*
 * Stores a path in VString's text after passing it through numora::mapPath, then finds the parts
 * by position. The name starts after the last '/', and the extension dot is the last '.' past that
 * start. Each setter rebuilds the text from the parts it keeps.
 */
#include "platform/classlib/VPathString.h"

#include "platform/system/PathText.h"

const VClass VPathString::classInfo("VPathString", vclassFactory<VPathString>(), sizeof(VPathString),
                                    {&VString::classInfo});

namespace {

std::size_t nameStart(const std::string& p) {
    std::size_t slash = p.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// Position of the extension's dot inside the file name, or npos. A leading dot (a
// hidden file such as ".profile") is part of the name, not an extension.
std::size_t extensionDot(const std::string& p) {
    std::size_t start = nameStart(p);
    std::size_t dot = p.rfind('.');
    // dot <= start also rejects a dot in the directory: for "a.b/c" the dot is at 1 and the start
    // at 4, so c has no extension.
    if (dot == std::string::npos || dot <= start) return std::string::npos;
    return dot;
}

}  // namespace

void VPathString::setPath(std::string_view path) { str() = numora::mapPath(path); }

bool VPathString::isAbsolute() const { return numora::isAbsolutePath(str()); }

std::string VPathString::directory() const { return str().substr(0, nameStart(str())); }

std::string VPathString::fileName() const { return str().substr(nameStart(str())); }

std::string VPathString::baseName() const {
    std::size_t start = nameStart(str());
    std::size_t dot = extensionDot(str());
    // Without an extension, npos takes the rest of the name; for "d/x.tar.gz" it gives "x.tar".
    return str().substr(start, dot == std::string::npos ? std::string::npos : dot - start);
}

std::string VPathString::extension() const {
    std::size_t dot = extensionDot(str());
    return dot == std::string::npos ? std::string() : str().substr(dot + 1);
}

bool VPathString::hasExtension() const { return extensionDot(str()) != std::string::npos; }

void VPathString::setDirectory(std::string_view dir) {
    std::string name = fileName();
    std::string d = numora::mapPath(dir);
    if (!d.empty() && d.back() != '/') d += '/';
    str() = d + name;
}

void VPathString::setFileName(std::string_view name) { str() = directory() + numora::mapPath(name); }

void VPathString::setExtension(std::string_view ext) {
    std::size_t dot = extensionDot(str());
    // The old extension and its dot are cut first, so "a.txt" with "md" gives "a.md".
    if (dot != std::string::npos) str().erase(dot);
    if (!ext.empty() && ext[0] == '.') ext.remove_prefix(1);
    if (!ext.empty()) {
        str() += '.';
        str() += ext;
    }
}

void VPathString::append(std::string_view part) {
    std::string p = numora::mapPath(part);
    // No '/' is added to an empty path or before a part that starts with one.
    if (!str().empty() && str().back() != '/' && !(p.size() && p[0] == '/')) str() += '/';
    str() += p;
}
