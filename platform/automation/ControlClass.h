#pragma once
// ControlClass - what a plugin library registers for each class it makes: the
// ProgID a container creates it by, and the registration values the registry
// file keeps for it (type name, toolbox bitmap, flags, miscellaneous status,
// the type library and the property pages it lists). Property pages are
// classes of their own kind, created by their ProgIDs like controls.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <utility>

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

    // A control registered as the system's controls are: insertable, apartment
    // threading, toolbox bitmap 1, and the status set client site first, simple frame,
    // activate when visible, inside-out, can't link inside, recompose on resize.
    static ControlClass insertableControl(QString progId, QString typeName, const DispatchTable* table,
                                          QStringList propertyPages) {
        ControlClass c;
        c.progId = std::move(progId);
        c.typeName = std::move(typeName);
        c.toolboxBitmap = 1;
        c.insertable = true;
        c.threadingModel = QStringLiteral("Apartment");
        c.miscStatus = 0x30191;
        c.table = table;
        c.propertyPages = std::move(propertyPages);
        return c;
    }
    static ControlClass propertyPage(QString progId, QString typeName) {
        ControlClass c;
        c.kind = Kind::PropertyPage;
        c.progId = std::move(progId);
        c.typeName = std::move(typeName);
        return c;
    }
};

}  // namespace numora
