// WorkspaceFiles - the save and load commands.
//
// save writes the variables of the current table (all of them, or the named ones, in MAT
// records or with /ascii in the text form) to a workspace file; load reads one back (all
// records, or only the named ones). The records themselves are VariableRecords'. A save
// looks up every name it was given before it touches the file and writes through a
// temporary renamed over the file at the end, so a save that fails for a missing name or a
// failed write leaves the file exactly as it was.
#pragma once

class QalixProgram;

// save (argument 0) and load (argument 1) on the command's parameter text.
void opWorkspaceFile(QalixProgram& engine, int argument);
