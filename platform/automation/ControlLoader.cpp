/*
 * Resolves a plugin library path to its ControlFactory, caching each factory by canonical file
 * path so a library loads once per process.
 */
#include "platform/automation/ControlLoader.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPluginLoader>

#include "platform/automation/ControlFactory.h"

namespace numora {

ControlFactory* ControlLoader::factory(const QString& path, QString* error) {
    // This process-wide cache never drops an entry, just as its libraries are never unloaded.
    static QHash<QString, ControlFactory*> loaded;
    auto fail = [&](const QString& why) -> ControlFactory* {
        if (error != nullptr) *error = why;
        return nullptr;
    };
    if (!QDir::isAbsolutePath(path)) return fail(QStringLiteral("not an absolute path: ") + path);
    const QFileInfo info(path);
    if (!info.isFile()) return fail(QStringLiteral("no such library: ") + path);
    // The canonical path lets two spellings of one file, such as one through a symlink, share a
    // cache entry.
    const QString key = info.canonicalFilePath();
    if (ControlFactory* f = loaded.value(key)) return f;
    // A loader that goes without unload() leaves the library loaded, as it must stay.
    QPluginLoader loader(key);
    QObject* instance = loader.instance();
    auto* f = qobject_cast<ControlFactory*>(instance);
    // With no instance the load itself failed, and Qt's reason is passed on; an instance of
    // another interface is not a control library.
    if (f == nullptr)
        return fail(instance == nullptr ? loader.errorString() : QStringLiteral("not a control library: ") + key);
    loaded.insert(key, f);
    return f;
}

}  // namespace numora
