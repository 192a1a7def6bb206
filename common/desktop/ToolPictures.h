#pragma once
// ToolPictures - the pictures of the tool-bar buttons the desktop programs share (Open,
// Save, Cut, Copy, Paste), drawn here rather than kept as image files, so the same command
// looks the same in every program.

#include <QIcon>
#include <string>

namespace numora {

class ToolPictures {
public:
    // The picture of a shared button by its resource name ("OpenButton", "SaveButton",
    // "CutButton", "CopyButton", "PasteButton"); a null icon for any other name.
    static QIcon shared(const std::string& name);
};

}  // namespace numora
