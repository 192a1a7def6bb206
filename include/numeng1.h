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

typedef int (*QalixSourceLineFn)(char* buf, void* ctx);
typedef void (*QalixInputRequestFn)(char* buf, void* ctx);
typedef int (*QalixKeyboardLineFn)(char* buf, void* ctx);
typedef int (*QalixPrintFn)(int code, QalixValueRecord* rec, const char* text, void* ctx);
typedef void (*QalixPauseFn)(int seconds, void* ctx, int code, const char* caption, const char* text);
typedef int (*QalixYieldFn)(int zero, void* ctx);
typedef void (*QalixVariableChangedFn)(const char* caption, QalixValueRecord* rec, void* ctx);
typedef void (*QalixTextFn)(const char* text, void* ctx);
typedef void (*QalixHostCommandFn)(int code, void* ctx, int a, int b, int c);
typedef void (*QalixDebugLineFn)(const char* file, int line, void* ctx);
typedef void (*QalixPhaseFn)(const char* name, int phase, void* ctx);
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
    QalixNamedFlag = 5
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
    QalixInfoRelations = 7
};

/* Buffers a host passes for name lists (info kinds 5 and 7) hold this many bytes. */
#define QALIX_NAME_LIST_BYTES 21504
/* The error text buffer of QalixGetError holds this many bytes. */
#define QALIX_ERROR_TEXT_BYTES 1024

NUMENG1_API int InitQalix(QalixProgram** out);                                   /*  1 */
NUMENG1_API int CloseQalix(QalixProgram* engine);                                /*  2 */
NUMENG1_API int QalixEvaluate(QalixProgram* engine, QalixValueRecord* out, int* result); /*  3 */
NUMENG1_API int QalixAbort(QalixProgram* engine);                                /*  4 */
NUMENG1_API int QalixGetValue(QalixProgram* engine, int kind, char* name, void* out); /*  5 */
NUMENG1_API int QalixSetValue(QalixProgram* engine, const char* name, const QalixValueRecord* rec); /* 6 */
NUMENG1_API int DeleteVar(void);                                                 /*  7 */
NUMENG1_API int QalixGetError(QalixProgram* engine, char* buf);                  /*  8 */
NUMENG1_API int QalixSetOption(QalixProgram* engine, int option, intptr_t value, const char* text); /* 9 */
NUMENG1_API int QalixSetCallBack(QalixProgram* engine, int kind, void* context, void* function); /* 10 */
NUMENG1_API int isPowerOf2(int n);                                               /* 11 */
NUMENG1_API int QalixCreateGraphWin(int parent, int x, int y, int width, int height); /* 13 */
NUMENG1_API int QalixScript(QalixProgram* engine, const char* text, int firstLine, int run); /* 14 */

#ifdef __cplusplus
}
#endif

#endif /* NUMENG1_H */
