#pragma once
// A path name with directory and extension operations. A `\` in the text a program
// gives is stored as `/`, the one separator; the path is absolute when it begins with
// `/`. The directory part ends with its `/`; the file name is what follows the last
// `/`; the extension is what follows the file name's last `.`.

#include "platform/classlib/VString.h"

class VPathString : public VString {
public:
    static const VClass classInfo;

    VPathString() = default;
    VPathString(const char* path) { setPath(path ? path : ""); }
    VPathString(std::string_view path) { setPath(path); }

    const VClass* iam() const override { return &classInfo; }

    void setPath(std::string_view path);
    bool isAbsolute() const;

    std::string directory() const;  // up to and including the last `/`, or ""
    std::string fileName() const;   // after the last `/`
    std::string baseName() const;   // the file name without its extension
    std::string extension() const;  // without the dot; "" when none
    bool hasExtension() const;

    // Replaces the directory part; a `/` is added unless dir is empty or ends in one.
    void setDirectory(std::string_view dir);
    void setFileName(std::string_view name);
    // Replaces (or adds) the extension; ext may start with its dot; "" removes it.
    void setExtension(std::string_view ext);
    // Appends a path part, with a `/` between unless one is there already.
    void append(std::string_view part);
};
