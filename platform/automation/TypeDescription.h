#pragma once
// TypeDescription - a control's type information as text: the library, the
// class with its two interfaces, then every member of the dispatch interface
// and of the event interface in table order with its id, kind, result type,
// name and parameters (types and names as the meta-object declares them).
// Containers and people read it to learn a control without its headers; a
// member of the table that the class lacks is listed as missing, so a test
// comparing the text catches a table and a class that drifted apart.

#include <QString>

struct QMetaObject;

namespace numora {

class DispatchTable;

class TypeDescription {
public:
    static QString text(const QMetaObject& metaObject, const DispatchTable& table);
    // The system's name of a Qt type as the description writes it (VARIANT, BOOL, ...).
    static QString typeName(int metaTypeId);
};

}  // namespace numora
