/*
 * Gives the path string its tag setter, a comparison of file-name parts and a directory listing
 * that refills a collection with one VString per matching entry.
 */
#include "common/NumoPathString.h"

#include "platform/classlib/VOrdCollect.h"
#include "platform/classlib/VString.h"
#include "platform/system/DirectoryListing.h"

const VClass NumoPathString::classInfo("NumoPathString", vclassFactory<NumoPathString>(), sizeof(NumoPathString),
                                       {&VPathString::classInfo});

// Keeps at most tagCapacity - 1 (19) characters; substr clamps, so a shorter tag such as "abc"
// stays whole.
void NumoPathString::setTag(std::string_view tag) { tag_.assign(tag.substr(0, tagCapacity - 1)); }

int NumoPathString::compare(const VPathString& a, const VPathString& b) {
    // The text after the last slash, or the whole path when it has none: "a/b.txt" gives "b.txt".
    auto namePart = [](const std::string& p) {
        std::size_t slash = p.rfind('/');
        return std::string_view(p).substr(slash == std::string::npos ? 0 : slash + 1);
    };
    std::string_view x = namePart(a.str()), y = namePart(b.str());
    std::size_t n = x.size() < y.size() ? x.size() : y.size();
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char cx = static_cast<unsigned char>(x[i]);
        unsigned char cy = static_cast<unsigned char>(y[i]);
        if (cx != cy) return cx < cy ? -1 : 1;
    }
    // Equal prefixes put the shorter name first: "ab" against "abc" gives -1.
    return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
}

int NumoPathString::listDirectory(VOrdCollect& collection, const char* pattern, bool fromCurrentDirectory,
                                  int /*flag*/) const {
    // The old members are destroyed first, so no entry from an earlier listing survives.
    collection.removeAndDestroyAll();
    std::string dir = fromCurrentDirectory ? numora::currentDirectory() : str();
    if (dir.size() > 512) dir.resize(512);
    // A null pattern is passed on as an empty text.
    for (const numora::DirectoryEntry& e : numora::listDirectory(dir, pattern ? pattern : ""))
        collection.add(new VString(e.name));
    return 1;
}
