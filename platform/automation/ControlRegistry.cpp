/*
 * Keeps controls.ini in step with plugin libraries and creates objects from it. Registering and
 * unregistering both go through openLibrary, edit sections in memory and write the whole file back
 * once. find reads the file afresh on every call, and create chains find, ControlLoader and the
 * factory, reporting the first failing step in error.
 */
#include "platform/automation/ControlRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include "platform/automation/AutomationControl.h"
#include "platform/automation/ControlFactory.h"
#include "platform/automation/ControlLoader.h"
#include "platform/automation/DispatchTable.h"
#include "platform/system/ProfileFile.h"
#include "platform/system/ProfileLocation.h"

namespace numora {

namespace {

const char* kindName(ControlClass::Kind kind) {
    return kind == ControlClass::Kind::PropertyPage ? "PropertyPage" : "Control";
}

std::string bytes(const QString& s) { return s.toStdString(); }

// An absent value becomes a null QString, which compares equal to an empty one and converts to 0.
QString text(const std::optional<std::string>& s) { return s ? QString::fromStdString(*s) : QString(); }

bool fail(QString* error, const QString& why) {
    if (error != nullptr) *error = why;
    return false;
}

// The factory of a library named on the command line or by a container (made absolute
// from the current directory by the one who names it), and the registry file to change.
ControlFactory* openLibrary(const QString& libraryPath, QString* absolute, ProfileFile* file, QString* error) {
    *absolute = QFileInfo(libraryPath).absoluteFilePath();
    // The library is loaded before the file is read, so an unloadable library fails with the
    // loader's reason and the file is not touched.
    ControlFactory* factory = ControlLoader::factory(*absolute, error);
    if (factory == nullptr) return nullptr;
    const std::string path = ControlRegistry::filePath();
    bool ok = false;
    // With no configuration directory the file is never loaded and ok stays false.
    if (!path.empty()) *file = ProfileFile::load(path, &ok);
    if (ok) return factory;
    fail(error, path.empty() ? QStringLiteral("no configuration directory")
                             : QStringLiteral("cannot read ") + QString::fromStdString(path));
    return nullptr;
}

bool saveFile(const ProfileFile& file, QString* error) {
    // ensureUserConfigDirectory must succeed before the save is tried, and either failure reports
    // the same message.
    if (!ensureUserConfigDirectory() || !file.save(ControlRegistry::filePath()))
        return fail(error, QStringLiteral("cannot write ") + QString::fromStdString(ControlRegistry::filePath()));
    return true;
}

}  // namespace

std::string ControlRegistry::filePath() { return userSettingsPath("controls.ini"); }

bool ControlRegistry::registerLibrary(const QString& libraryPath, QString* error) {
    QString library;
    ProfileFile file;
    ControlFactory* factory = openLibrary(libraryPath, &library, &file, error);
    if (factory == nullptr) return false;
    for (const ControlClass& c : factory->classes()) {
        const std::string s = bytes(c.progId);
        // Clearing the section first means keys from an earlier registration of this ProgID, even
        // one by another library, do not linger.
        file.removeSection(s);
        // The && chain stops at the first value that cannot be set; property pages get only
        // Library, Kind and TypeName.
        bool ok = file.setValue(s, "Library", bytes(library)) && file.setValue(s, "Kind", kindName(c.kind)) &&
                  file.setValue(s, "TypeName", bytes(c.typeName));
        if (c.kind == ControlClass::Kind::Control) {
            ok = ok && file.setValue(s, "ToolboxBitmap", std::to_string(c.toolboxBitmap)) &&
                 file.setValue(s, "Insertable", c.insertable ? "1" : "0") &&
                 file.setValue(s, "ThreadingModel", bytes(c.threadingModel)) &&
                 file.setValue(s, "MiscStatus", bytes(QStringLiteral("0x%1").arg(c.miscStatus, 0, 16))) &&
                 file.setValue(s, "PropertyPages", bytes(c.propertyPages.join(',')));
            if (c.table != nullptr) {
                const DispatchTable::Library& lib = c.table->library();
                ok = ok && file.setValue(s, "TypeLibrary", bytes(lib.name)) &&
                     file.setValue(s, "TypeLibraryVersion", bytes(lib.version)) &&
                     file.setValue(s, "TypeLibraryHelp", bytes(lib.help));
            }
        }
        // Returning here skips saveFile, so a failure writes nothing of this registration, not
        // even the classes already done.
        if (!ok) return fail(error, QStringLiteral("registration values that cannot be written for ") + c.progId);
    }
    return saveFile(file, error);
}

bool ControlRegistry::unregisterLibrary(const QString& libraryPath, QString* error) {
    QString library;
    ProfileFile file;
    ControlFactory* factory = openLibrary(libraryPath, &library, &file, error);
    if (factory == nullptr) return false;
    // A ProgID registered since by another library stays.
    for (const ControlClass& c : factory->classes())
        if (text(file.value(bytes(c.progId), "Library")) == library) file.removeSection(bytes(c.progId));
    return saveFile(file, error);
}

std::optional<ControlRegistry::Entry> ControlRegistry::find(const QString& progId) {
    const std::string path = filePath();
    // An empty path or a blank ProgID finds nothing, and the file is not read.
    if (path.empty() || progId.trimmed().isEmpty()) return std::nullopt;
    const ProfileFile file = ProfileFile::load(path);
    const std::string s = bytes(progId);
    const auto library = file.value(s, "Library");
    // A section without Library counts as unregistered, whatever else it holds.
    if (!library) return std::nullopt;
    Entry e;
    e.library = text(library);
    e.cls.progId = progId;
    // Any Kind other than PropertyPage, including a missing one, reads as Control.
    e.cls.kind = text(file.value(s, "Kind")) == QLatin1String("PropertyPage") ? ControlClass::Kind::PropertyPage
                                                                              : ControlClass::Kind::Control;
    e.cls.typeName = text(file.value(s, "TypeName"));
    e.cls.toolboxBitmap = text(file.value(s, "ToolboxBitmap")).toInt();
    e.cls.insertable = text(file.value(s, "Insertable")) == QLatin1String("1");
    e.cls.threadingModel = text(file.value(s, "ThreadingModel"));
    e.cls.miscStatus = text(file.value(s, "MiscStatus")).toUInt(nullptr, 0);
    const QString pages = text(file.value(s, "PropertyPages"));
    // Splitting an empty text would give a list holding one empty ProgID, hence the check.
    e.cls.propertyPages = pages.isEmpty() ? QStringList() : pages.split(',');
    e.typeLibrary = text(file.value(s, "TypeLibrary"));
    e.typeLibraryVersion = text(file.value(s, "TypeLibraryVersion"));
    e.typeLibraryHelp = text(file.value(s, "TypeLibraryHelp"));
    return e;
}

QWidget* ControlRegistry::create(const QString& progId, QWidget* parent, QString* error) {
    const std::optional<Entry> e = find(progId);
    if (!e) {
        fail(error, QStringLiteral("not registered: ") + progId);
        return nullptr;
    }
    // The loader's own reason, such as a relative library path, is passed on in error.
    ControlFactory* factory = ControlLoader::factory(e->library, error);
    if (factory == nullptr) return nullptr;
    QWidget* w = factory->create(progId, parent);
    if (w == nullptr) fail(error, QStringLiteral("the library does not make ") + progId);
    return w;
}

AutomationControl* ControlRegistry::createControl(const QString& progId, QWidget* parent, ControlSite* site,
                                                  const QVariantMap& stored, QString* error) {
    QWidget* w = create(progId, parent, error);
    // qobject_cast gives null both when no object was made and when the object is a property page
    // or some other widget.
    auto* control = qobject_cast<AutomationControl*>(w);
    if (control == nullptr) {
        if (w != nullptr) fail(error, progId + QStringLiteral(" is not a control"));
        // An object of the wrong kind is deleted; w may be null here, which delete ignores.
        delete w;
        return nullptr;
    }
    // The site is set before the load, so setters that run during the load already see it.
    control->setClientSite(site);
    control->loadProperties(stored);
    return control;
}

}  // namespace numora
