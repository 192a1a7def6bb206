// numoreg - registers and unregisters control libraries in the user's registry
// file, as a control library's own registration entry would:
//
//   numoreg library.so       writes the ProgIDs the library makes
//   numoreg -u library.so    removes them again
//
// A relative path is taken from the current directory and stored absolute.
// Exits 0 when done, 1 with the reason on standard error otherwise.

#include <QCoreApplication>
#include <cstdio>
#include <cstring>

#include "platform/automation/ControlRegistry.h"

int main(int argc, char** argv) {
    const bool remove = argc == 3 && std::strcmp(argv[1], "-u") == 0;
    if (argc != 2 && !remove) {
        std::fprintf(stderr, "usage: numoreg [-u] library\n");
        return 1;
    }
    // No window opens: the library is only asked for its classes.
    QCoreApplication app(argc, argv);
    const QString library = QString::fromLocal8Bit(argv[argc - 1]);
    QString error;
    const bool ok = remove ? numora::ControlRegistry::unregisterLibrary(library, &error)
                           : numora::ControlRegistry::registerLibrary(library, &error);
    if (!ok) std::fprintf(stderr, "numoreg: %s\n", error.toLocal8Bit().constData());
    return ok ? 0 : 1;
}
