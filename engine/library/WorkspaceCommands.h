// WorkspaceCommands - commands and functions that list, test, declare and delete names.
//
// who and whos list the variables of the current table, clear deletes names (and runs the
// restart script after clearing everything), global declares global variables, casesen
// sets how names are compared; the predicates, setstr, exist and iscompiled answer questions
// about a value or a name; clock reads the local time and pause hands the host a wait.
// Handlers are rows of the opcode list reached through the library's table.
#pragma once

class QalixProgram;

// who (0) and whos (1, with sizes).
void opWhoList(QalixProgram& engine, int argument);
// clear [functions | variables | name ...].
void opClear(QalixProgram& engine, int argument);
// global name ...: a new name becomes an empty global; a plain command-level variable
// becomes global, unless a function's local of that name runs the command, which then
// takes the variable's value over while the command-level name goes.
void opGlobal(QalixProgram& engine, int argument);
// casesen [on | off]: toggles or sets case-sensitive names.
void opCasesen(QalixProgram& engine, int argument);
// isempty (0), isstr (1), iscmplx (2), iscol (3), isrow (4), isvector (5), isscalar (6),
// isreal (7): a 1-by-1 real 1 or 0.
void opPredicate(QalixProgram& engine, int argument);
// setstr(x): x marked as a string.
void opSetstr(QalixProgram& engine, int argument);
// exist (0) and iscompiled (1) of a name string.
void opExist(QalixProgram& engine, int argument);
// clock: [year month day hour minute seconds].
void opClock(QalixProgram& engine, int argument);
// pause [seconds]: asks the host to wait.
void opPause(QalixProgram& engine, int argument);
