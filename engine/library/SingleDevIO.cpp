/*
 * Registers SingleDevIO's class record (factory, size, VObject as base), sets the file's mode to
 * read on construction, and on destruction closes only what the device's kind holds: the file, the
 * instrument sessions, or the WAVE file.
 */
#include "engine/library/SingleDevIO.h"

#include "platform/visa/VisaLibrary.h"

const VClass SingleDevIO::classInfo("SingleDevIO", vclassFactory<SingleDevIO>(), sizeof(SingleDevIO),
                                    {&VObject::classInfo});

SingleDevIO::SingleDevIO() { file.setMode("r"); }

SingleDevIO::~SingleDevIO() {
    if (kind == File) file.close();
    if (kind == Vxi && visa != nullptr) {
        if (session != 0) visa->close(session);
        // The resource manager was opened for this device alone.
        if (resourceManager != 0) visa->close(resourceManager);
    }
    if (kind == Mmio && waveFile != nullptr) waveFile->close();
}
