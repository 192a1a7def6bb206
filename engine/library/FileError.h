// FileError - the error a command reports about a file: the file's name goes into the
// error's detail, so the message says which file the error is about.
#pragma once

#include <cstdio>
#include <string>

#include "engine/core/QalixProgram.h"

inline void fileError(QalixProgram& engine, const std::string& name, int code) {
    char detail[QalixProgram::detailBytes];
    std::snprintf(detail, sizeof detail, "%s: ", name.c_str());
    engine.setDetail(detail);
    engine.setErrorCode(code);
}
