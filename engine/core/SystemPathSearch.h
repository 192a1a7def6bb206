// SystemPathSearch - the file search along the system's program path.
//
// The instrument layer asks whether a library file can be found before it
// loads it: first the name as given, then each directory of PATH in order
// (at most 100 of them). The path found is not handed back; callers only
// need to know that the file exists.
#pragma once

namespace SystemPathSearch {
// True when a file of that path can be opened for reading.
bool fileExists(const char* path);
// True when name exists as given or in one of the PATH directories.
bool findFileOnSystemPath(const char* name);
}  // namespace SystemPathSearch
