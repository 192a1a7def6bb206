// DeviceBuiltins - the one handler of the device built-ins: _devopen, _devclose,
// _devread, _devwrite, _devinfo, _devgets, _devprintf (fprintf), _devscanf (fscanf),
// _devseek, _playsnd, sprintf and sscanf. The opcode's argument selects the operation
// of the engine's device list (DevIOList); the handler collects the arguments, runs the
// operation and pushes the results it left, the first on top.
#pragma once

class QalixProgram;

void opDevices(QalixProgram& engine, int argument);
