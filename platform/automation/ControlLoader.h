#pragma once
// ControlLoader - the control plugin libraries of the process. A library is
// loaded once through QPluginLoader and stays loaded (controls made from it
// may live until the end), and only from an absolute path: a library is code,
// so it is never looked for in the current directory. Call on the GUI thread.

#include <QString>

namespace numora {

class ControlFactory;

class ControlLoader {
public:
    // The factory of the library at path, or null with the reason in error.
    static ControlFactory* factory(const QString& path, QString* error = nullptr);
};

}  // namespace numora
