#include "platform/numerics/LapackSupport.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "platform/system/DebugOutput.h"

bool lapackDims(KitIndex a) { return a > 0 && a <= INT_MAX; }

// LAPACK's error handler, called with the routine's name (blank-padded, not
// terminated) and the number of the illegal argument. This definition takes
// the place of the library's, which prints to standard output (and in other
// LAPACK builds stops the process).
extern "C" __attribute__((visibility("default"))) int xerbla_(const char* name, const int* info,
                                                              std::size_t nameLength) {
    std::string routine = name ? std::string(name, strnlen(name, nameLength)) : std::string();
    while (!routine.empty() && routine.back() == ' ') routine.pop_back();
    numora::debugPrintf("BUG: LAPACK %s - %d\r\n", routine.c_str(), info ? *info : 0);
    return 0;
}
