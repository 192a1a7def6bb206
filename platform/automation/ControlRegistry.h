#pragma once
// ControlRegistry - the registry file of the user's controls: which plugin
// library makes each ProgID, with the registration values the library gave
// for it. The file is "controls.ini" in the user's configuration directory
// ($XDG_CONFIG_HOME/numora/, see ProfileLocation), one section per ProgID:
//
//   [Numora.PanorelCtrl.1]
//   Library=/path/to/numox.so
//   Kind=Control
//   TypeName=Panorel Control
//   ...
//
// Registering a library loads it, asks its factory for its classes and writes
// their sections; unregistering removes the sections that name that library.
// A container creates a control by ProgID through the file and the library's
// factory. Library paths are absolute; one that is not is never loaded.

#include <QString>
#include <QVariantMap>
#include <optional>
#include <string>

#include "platform/automation/ControlClass.h"

class QWidget;

namespace numora {

class AutomationControl;
class ControlSite;

class ControlRegistry {
public:
    struct Entry {
        QString library;
        ControlClass cls;  // without the table, which only the loaded library has
        QString typeLibrary;
        QString typeLibraryVersion;
        QString typeLibraryHelp;
    };

    // The registry file ("" when there is no configuration directory).
    static std::string filePath();

    static bool registerLibrary(const QString& libraryPath, QString* error = nullptr);
    static bool unregisterLibrary(const QString& libraryPath, QString* error = nullptr);

    static std::optional<Entry> find(const QString& progId);

    // A new object of a registered ProgID (control or property page), or null.
    static QWidget* create(const QString& progId, QWidget* parent, QString* error = nullptr);
    // A new control, set up the way a container sets up a control it holds: its site
    // first, then its properties (stored, or the defaults of a new control).
    static AutomationControl* createControl(const QString& progId, QWidget* parent, ControlSite* site,
                                            const QVariantMap& stored = {}, QString* error = nullptr);
};

}  // namespace numora
