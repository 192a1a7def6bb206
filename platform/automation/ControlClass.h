#pragma once
// ControlClass - what a plugin library registers for each class it makes: the
// ProgID a container creates it by, and the registration values the registry
// file keeps for it (type name, toolbox bitmap, flags, miscellaneous status,
// the type library and the property pages it lists). Property pages are
// classes of their own kind, created by their ProgIDs like controls.

#include <QString>
#include <QStringList>
#include <cstdint>

namespace numora {

class DispatchTable;

struct ControlClass {
    enum class Kind { Control, PropertyPage };

    Kind kind = Kind::Control;
    QString progId;
    QString typeName;
    int toolboxBitmap = 0;
    bool insertable = false;
    QString threadingModel;
    uint32_t miscStatus = 0;
    // The control's members and type library (null for property pages).
    const DispatchTable* table = nullptr;
    QStringList propertyPages;
};

}  // namespace numora
