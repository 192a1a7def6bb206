// WorkspaceFiles - the save and load commands.
//
// save writes the variables of the current table (all of them, or the named ones, in MAT
// records or with /ascii in the text form) to a workspace file; load reads one back (all
// records, or only the named ones). The records themselves are VariableRecords'.
#pragma once

class QalixProgram;

// save (argument 0) and load (argument 1) on the command's parameter text.
void opWorkspaceFile(QalixProgram& engine, int argument);
