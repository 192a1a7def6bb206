/*
 * numeng1.h - the public C interface of the engine library numeng1.
 *
 * A host creates an engine with InitQalix, registers callbacks through which
 * the engine pulls program text and sends output and status, evaluates text,
 * reads and stores variables by name, and closes the engine. Every export is
 * a plain C function that never lets an exception out; failures are integer
 * results and engine error codes. The value record is byte-packed so that its
 * layout is the same for every host; on 64 bits the data pointer is 8 bytes,
 * which makes the record 69 bytes with the pointer at offset 61.
 *
 * Exports (ordinal, name):
 *    1  InitQalix              8  QalixGetError
 *    2  CloseQalix             9  QalixSetOption
 *    3  QalixEvaluate         10  QalixSetCallBack
 *    4  QalixAbort            11  isPowerOf2
 *    5  QalixGetValue         12  (unused)
 *    6  QalixSetValue         13  QalixCreateGraphWin
 *    7  DeleteVar             14  QalixScript
 */
#ifndef NUMENG1_H
#define NUMENG1_H

#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__)
#define NUMENG1_API __attribute__((visibility("default")))
#else
#define NUMENG1_API
#endif

#ifdef __cplusplus
class QalixProgram;
extern "C" {
#else
typedef struct QalixProgram QalixProgram;
#endif

/* Type codes of QalixValueRecord::type. */
enum QalixValueType {
    QalixTypeReal = 1,
    QalixTypeComplex = 3,
    QalixTypeString = 4,
    QalixTypeEmpty = 5,
    QalixTypeUndefined = 6,
    QalixTypeUnassignedOutput = 7
};

#pragma pack(push, 1)
/* One value crossing the library boundary. Elements lie in column order as
 * doubles; complex elements as (re, im) pairs; strings as character codes. */
typedef struct QalixValueRecord {
    int32_t rows;
    int32_t cols;
    int16_t type;
    char name[51];
    double* data;
} QalixValueRecord;
#pragma pack(pop)

/* The record's layout is fixed: a host compiled with other packing or
 * alignment settings fails here instead of misreading records. */
#if defined(__cplusplus)
#define NUMENG1_LAYOUT_CHECK(cond, text) static_assert(cond, text)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define NUMENG1_LAYOUT_CHECK(cond, text) _Static_assert(cond, text)
#endif
#ifdef NUMENG1_LAYOUT_CHECK
NUMENG1_LAYOUT_CHECK(offsetof(QalixValueRecord, rows) == 0, "QalixValueRecord: rows at 0");
NUMENG1_LAYOUT_CHECK(offsetof(QalixValueRecord, cols) == 4, "QalixValueRecord: cols at 4");
NUMENG1_LAYOUT_CHECK(offsetof(QalixValueRecord, type) == 8, "QalixValueRecord: type at 8");
NUMENG1_LAYOUT_CHECK(offsetof(QalixValueRecord, name) == 10, "QalixValueRecord: name at 10");
NUMENG1_LAYOUT_CHECK(offsetof(QalixValueRecord, data) == 61, "QalixValueRecord: data at 61");
NUMENG1_LAYOUT_CHECK(sizeof(QalixValueRecord) == 61 + sizeof(double*), "QalixValueRecord: packed, no padding");
#undef NUMENG1_LAYOUT_CHECK
#endif

/* Callback kinds of QalixSetCallBack. Kinds 13, 14 and above 15 do not exist. */
enum QalixCallbackKind {
    QalixSourceLine = 0,
    QalixInputRequest = 1,
    QalixKeyboardLine = 2,
    QalixWindowTitle = 3,
    QalixPrint = 4,
    QalixPause = 5,
    QalixYield = 6,
    QalixVariableChanged = 7,
    QalixText = 8,
    QalixDiary = 9,
    QalixHostCommand = 10,
    QalixDebugLine = 11,
    QalixPhaseNotice = 12,
    QalixGraphWindow = 15
};

/* Callbacks. ctx is the context registered with the function, never read by
 * the engine. Buffers and records the engine passes belong to the engine and
 * are valid only during the call. An unset kind is simply not called. */

/* Kind 0, the text of QalixEvaluate, pulled line by line: called first with
 * buf null, answering the number of the line that follows; then with a
 * buffer of 512 bytes, answering the length of the line written into it (at
 * most 511 characters, zero-terminated). A length below 1 ends the text. */
typedef int (*QalixSourceLineFn)(char* buf, void* ctx);
/* Kind 1, input requests: buf holds the prompt (at most 512 characters), a
 * zero byte, the option letter, a flag byte and a zero byte (516 bytes in
 * all); the host writes its zero-terminated reply (at most 515 bytes) into
 * it. Unset: the reply is empty. */
typedef void (*QalixInputRequestFn)(char* buf, void* ctx);
/* Kind 2, the lines of keyboard mode, as kind 0; also called once with the
 * one-character text "\x01" when keyboard mode starts and "\x02" when it ends. */
typedef int (*QalixKeyboardLineFn)(char* buf, void* ctx);
/* Kind 4, output: every text output with code 1 and rec null; values shown by
 * Print with code 1, rec the engine's record and text the header or null.
 * Text goes nowhere while the registered context is null. */
typedef int (*QalixPrintFn)(int code, QalixValueRecord* rec, const char* text, void* ctx);
/* Kind 5, pause: seconds (-1 until acknowledged), code 0, caption null and the
 * prompt text; the run goes on when it returns. */
typedef void (*QalixPauseFn)(int seconds, void* ctx, int code, const char* caption, const char* text);
/* Kind 6, a chance for the host to run (and to call QalixAbort): before each
 * statement while option 4 is on and between the lines of long displays;
 * zero is always 0; the result is not used. */
typedef int (*QalixYieldFn)(int zero, void* ctx);
/* Kind 7, a variable recomputed: a caption and its record. */
typedef void (*QalixVariableChangedFn)(const char* caption, QalixValueRecord* rec, void* ctx);
/* Kind 8, help text for a topic. */
typedef void (*QalixTextFn)(const char* text, void* ctx);
/* Kind 9, the diary command, for a host that formats values itself and so
 * keeps the diary of what it shows: text is the command's word ("" when it has
 * none: toggle; "on" or "off" in any case; else the diary file's name). While
 * a host has registered it the engine opens no diary file of its own. */
typedef void (*QalixDiaryFn)(const char* text, void* ctx);
/* Kind 10, host commands: display modes 0-7, 9 compact and 10 loose; 51 clear
 * the screen, 52 home; 53 and 54 around the compilation of a function file.
 * a, b and c are 0. */
typedef void (*QalixHostCommandFn)(int code, void* ctx, int a, int b, int c);
/* Kind 11, the line about to run: file null for the text being evaluated, else
 * the path of the function's file. The host may stay inside (single steps). */
typedef void (*QalixDebugLineFn)(const char* file, int line, void* ctx);
/* Kind 12, a QalixPhase number; name null or a function name. */
typedef void (*QalixPhaseFn)(const char* name, int phase, void* ctx);
/* Kind 15, a window for the graphics module to draw into: the host stores its
 * handle through out and answers it. Kind 3 is stored, never called. */
typedef int (*QalixGraphWindowFn)(int a, int b, void* out, void* ctx);

/* Phase numbers passed to the phase callback. */
enum QalixPhase {
    QalixPhaseCompiling = 1,
    QalixPhaseCompiled = 2,
    QalixPhaseStoppedOnError = 3,
    QalixPhaseCompilingFile = 4,
    QalixPhaseCompiledFile = 5,
    QalixPhaseLeaving = 6,
    QalixPhaseEntering = 7
};

/* Option numbers of QalixSetOption. */
enum QalixOption {
    QalixCaseSensitive = 0,
    QalixIndexBase = 1,
    QalixDisplayDigits = 2,
    QalixStepMode = 3,
    QalixDebugNotify = 4,
    QalixNamedFlag = 5,
    /* Not 0: QalixGetValue kinds 0, 5 and 6 and QalixSetValue address the
     * workspace also while a function runs, as a statement between two of the
     * program's top level would; 0 (at creation): the current table, so that a
     * callback from inside a function sees its locals. */
    QalixHostWorkspace = 6
};

/* Info kinds of QalixGetValue. */
enum QalixInfoKind {
    QalixInfoVariable = 0,
    QalixInfoVersion = 1,
    QalixInfoKeyboard = 2,
    QalixInfoProgramFiles = 3,
    QalixInfoCurrentLine = 4,
    QalixInfoVariableNames = 5,
    QalixInfoTypeAndSize = 6,
    QalixInfoRelations = 7,
    QalixInfoProgramFile = 8
};

/* Buffers a host passes for name lists (info kinds 5 and 7) hold this many bytes. */
#define QALIX_NAME_LIST_BYTES 21504

/* One entry of the program-file index (info kind 8), the .m files along the
 * search list as info kind 3 last scanned them: kind 3 gives their count, then
 * kind 8 one entry by its position. The caller sets size to
 * sizeof(QalixProgramFile) and index (0 to count - 1); the engine fills
 * directory (the position of the file's folder on the search list, in scan
 * order) and path (the file to open, zero-terminated). */
#define QALIX_PATH_BYTES 4096
typedef struct QalixProgramFile {
    int32_t size;
    int32_t index;
    int32_t directory;
    char path[QALIX_PATH_BYTES];
} QalixProgramFile;
/* The error text buffer of QalixGetError holds this many bytes. */
#define QALIX_ERROR_TEXT_BYTES 1024

/* Exports. Engine error codes: 0 none, 8 aborted, -5 syntax error, 4096 exit
 * or quit (back to the host, not a failure); others name a failure whose text
 * QalixGetError gives. An engine is used from one thread at a time, except
 * QalixAbort. */

/*  1 Creates an engine into *out; the caller owns it until CloseQalix.
 *    Always 1: *out is null when no engine could be made (out null: nothing). */
NUMENG1_API int InitQalix(QalixProgram** out);
/*  2 Deletes the engine and everything it holds. Always 1; null is ignored. */
NUMENG1_API int CloseQalix(QalixProgram* engine);
/*  3 Compiles and runs the text the source-line callback (kind 0) gives.
 *    *result is set to 0; *out receives a copy of the value record of the
 *    last assignment (type 6 when none; its data belongs to the engine: read
 *    it before calling into the engine again). Answers
 *    the error code; -1 (nothing changed) while a run is in progress; 1 when
 *    engine, out or result is null. */
NUMENG1_API int QalixEvaluate(QalixProgram* engine, QalixValueRecord* out, int* result);
/*  4 Sets error 8: the run stops after the current handler. Safe from any
 *    thread and from callbacks. Always 0. */
NUMENG1_API int QalixAbort(QalixProgram* engine);
/*  5 Information by QalixInfoKind (engine null: -1):
 *    0 variable name -> *out record (data the engine's), 0; -1 when absent;
 *    1 name: a buffer of at least 77 bytes for the version texts, 0;
 *    2 runs keyboard mode at once, 0; 3 out: a record that receives the
 *    program-file count in rows (the search list scanned again) and, in the
 *    8 bytes at offset 10, the engine's own index (not for hosts to read);
 *    4 answers the current line;
 *    5 and 7 out: a QALIX_NAME_LIST_BYTES buffer of names, 0;
 *    6 name -> type, rows and cols in *out, 0; -1 when absent;
 *    8 out: a QalixProgramFile filled by its index, 0; -1 for an index
 *    outside the index or a path longer than QALIX_PATH_BYTES - 1 (a record
 *    whose size is not sizeof(QalixProgramFile): 0, nothing done).
 *    Other kinds: 0, nothing done. */
NUMENG1_API int QalixGetValue(QalixProgram* engine, int kind, char* name, void* out);
/*  6 Stores a copy of rec's elements under name: 0 stored; 1 for a null
 *    engine, a null data pointer, or a name that is empty, not an identifier
 *    or a keyword. rec null: the name enters the program-file index, 0.
 *    When a relation recomputed after the store fails, the value stays stored
 *    and the answer is that error's code, which QalixGetError then describes
 *    (the relations that do not read the failed one's target still follow).
 *    A store made while a run is in progress (from a callback, or from another
 *    thread where the run yields) acts between two of its statements: such a
 *    failure is the store's alone, described by QalixGetError while the run
 *    has no error of its own, and the run goes on; an abort stops the run too.
 *    A store into the target of the relation being recomputed comes after that
 *    relation's run: the stored value stays and the relation ends. */
NUMENG1_API int QalixSetValue(QalixProgram* engine, const char* name, const QalixValueRecord* rec);
/*  7 Does nothing; always 0. */
NUMENG1_API int DeleteVar(void);
/*  8 buf null: answers the error code of the last QalixEvaluate or
 *    QalixScript. Else writes its text (at most QALIX_ERROR_TEXT_BYTES bytes,
 *    zero-terminated) into buf and answers 1. Engine null: 0. */
NUMENG1_API int QalixGetError(QalixProgram* engine, char* buf);
/*  9 Sets an option (QalixOption): 0 for options 0-6; 1 for any other number
 *    or a null engine. Option 5 takes a switch name in value (a char*) and
 *    its decimal value in text. */
NUMENG1_API int QalixSetOption(QalixProgram* engine, int option, intptr_t value, const char* text);
/* 10 Registers the callback of a kind (QalixCallbackKind): 0 stored; 1 for
 *    any other kind or a null engine. A null function unsets the kind. */
NUMENG1_API int QalixSetCallBack(QalixProgram* engine, int kind, void* context, void* function);
/* 11 1 when n is 1, 2, 4, ..., 2^30; else 0. */
NUMENG1_API int isPowerOf2(int n);
/* 13 A new graph window, child of parent at that place and size; 0 when none
 *    can be made. */
NUMENG1_API int QalixCreateGraphWin(int parent, int x, int y, int width, int height);
/* 14 Defines the functions of text and, when run is not 0, runs its leading
 *    statements (lines numbered from firstLine). Answers the error code; -1
 *    while a run is in progress; 1 when engine or text is null. */
NUMENG1_API int QalixScript(QalixProgram* engine, const char* text, int firstLine, int run);

#ifdef __cplusplus
}
#endif

#endif /* NUMENG1_H */
