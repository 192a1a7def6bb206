#pragma once
// A path name that compares by file name and lists a directory; the program-file index
// and directory listings are collections of these. Besides the path it carries the
// index record's fields: the number of the directory the file was found in, a short tag
// (the file name key, at most 19 characters) and a marker word.

#include <string>

#include "platform/classlib/VPathString.h"

class VOrdCollect;

class NumoPathString : public VPathString {
public:
    static const VClass classInfo;
    static constexpr int tagCapacity = 20;  // bytes, terminator included

    NumoPathString() = default;
    NumoPathString(const char* path) : VPathString(path) {}
    const VClass* iam() const override { return &classInfo; }

    int directoryNumber() const { return directoryNumber_; }
    void setDirectoryNumber(int n) { directoryNumber_ = n; }
    const char* tag() const { return tag_.c_str(); }
    void setTag(std::string_view tag);  // cut to 19 characters
    int marker() const { return marker_; }
    void setMarker(int m) { marker_ = m; }

    // Compares the file-name parts (after the last `/`) as unsigned bytes: -1, 0 or 1.
    static int compare(const VPathString& a, const VPathString& b);

    // Destroys the collection's members, then fills it with one new VString per entry of
    // the directory (the current one when fromCurrentDirectory is set, else this path)
    // matching pattern, each holding the entry's real on-disk name. Answers 1; flag has
    // no effect.
    int listDirectory(VOrdCollect& collection, const char* pattern, bool fromCurrentDirectory, int flag) const;

private:
    int directoryNumber_ = 0;
    std::string tag_;
    int marker_ = 0;
};
