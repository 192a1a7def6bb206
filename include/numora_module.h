/*
 * numora_module.h - what a function module is compiled against.
 *
 * A function module is a shared library <word>.so that the engine loads with
 * `_loaddll word` from a directory of NUMORA_MODULE_PATH. It serves a set of
 * language functions through three exported entry points (init, call and
 * close, shapes below) and reaches the engine only through the service table
 * ModuleApi, which init receives and the module keeps until close. Values
 * cross as value cells: the engine hands the inputs and empty output cells to
 * the call entry, and the module reads and fills them by the cell layout and
 * codes below. Every service must be called on the thread that runs the
 * engine, and nothing may be thrown out of an entry point.
 */
#ifndef NUMORA_MODULE_H
#define NUMORA_MODULE_H

#include <stdint.h>

#if defined(__GNUC__)
#define NUMORA_MODULE_EXPORT __attribute__((visibility("default")))
#else
#define NUMORA_MODULE_EXPORT
#endif

#ifdef __cplusplus
class QalixProgram;
class NumericArray;
extern "C" {
#else
typedef struct QalixProgram QalixProgram;
typedef struct NumericArray NumericArray;
#endif

/* The engine handle every service takes first; opaque to modules. */
typedef QalixProgram NumoraEngine;
/* A matrix: read and written through ModuleApi.matrixInfo's data pointer. */
typedef NumericArray NumoraMatrix;

/* Kinds of a value cell. */
#define NUMORA_KIND_UNDEFINED 269 /* no value: a fresh cell, an output not filled */
#define NUMORA_KIND_VALUE 270     /* a matrix in `matrix` (real, complex or a string) */
#define NUMORA_KIND_EMPTY 290     /* the empty matrix [], `matrix` null */
/* Flag bit of a cell whose matrix holds character codes. */
#define NUMORA_FLAG_STRING 0x4

/* Matrix type codes of ModuleApi.matrixInfo. */
#define NUMORA_MATRIX_REAL 0
#define NUMORA_MATRIX_COMPLEX 1 /* elements as real and imaginary pairs */
#define NUMORA_MATRIX_NONE 2    /* a null matrix */

/* Limits of the interface. */
#define NUMORA_MODULE_MAX_CELLS 50        /* inputs and outputs of one call */
#define NUMORA_MODULE_MAX_NAMES 4096      /* entries of a name table read by the engine */
#define NUMORA_MODULE_NAME_CHARS 50       /* characters of a name the engine keeps */
#define NUMORA_MODULE_ERROR_CHARS 1023    /* characters of a raiseError text kept */
#define NUMORA_MODULE_LINE_CHARS 512      /* characters of a line evaluate compiles; longer is refused */
#define NUMORA_MODULE_TEXT_BYTES 65536    /* the text evaluate reads, its zero included; longer is refused */
#define NUMORA_MODULE_CALL_NAME_CHARS 512 /* characters of a callFunction name read (50 looked up) */
#define NUMORA_MODULE_VERSION_BYTES 64    /* the buffer of the call entry's command -1 */
#define NUMORA_NAME_LIST_BYTES 21504      /* the buffer listNames fills, stopping at a whole name */

/* A value cell as a module sees it. The engine makes and owns cells; a module
 * reads kind, flags and matrix, and fills an output cell by setting kind to
 * NUMORA_KIND_VALUE (or NUMORA_KIND_EMPTY), matrix to a matrix from newMatrix
 * and, for a string, the string flag. Other fields are the engine's. */
typedef struct NumoraCell {
    const void* engineClass;
    int32_t index;
    int32_t kind;
    int32_t argumentSlot;
    uint32_t flags;
    void* previousAlias;
    void* nextAlias;
    NumoraMatrix* matrix;
    int32_t secondWord;
} NumoraCell;

/* The service table: the engine handle, the engine library's instance, then
 * fourteen services in this fixed order. */
typedef struct ModuleApi {
    NumoraEngine* context;
    void* instance; /* reserved: null on this platform */
    /* A fresh cell of kind NUMORA_KIND_UNDEFINED. */
    NumoraCell* (*newValue)(NumoraEngine* engine);
    /* Releases a cell and its matrix unless a variable holds it; null is ignored. */
    void (*releaseValue)(NumoraEngine* engine, NumoraCell* cell);
    /* A rows x cols matrix, complex when complex != 0; elements zero. */
    NumoraMatrix* (*newMatrix)(NumoraEngine* engine, int rows, int cols, int complex);
    /* Gives back a matrix no cell holds; null is ignored. */
    void (*freeMatrix)(NumoraEngine* engine, NumoraMatrix* matrix);
    /* The global variable of that name (value or empty), else null; caseSensitive 0
     * compares without regard to case. */
    NumoraCell* (*findVariable)(NumoraEngine* engine, const char* name, int caseSensitive);
    /* Calls an operator, built-in or function by name on copies of the *nargin cells of
     * args (at most 50) and moves its first nargout outputs (at most 50) into the cells
     * of outs. An error leaves the engine's error code set (raised after the module
     * function returns). */
    void (*callFunction)(NumoraEngine* engine, const char* name, int* nargin, NumoraCell** args, int nargout,
                         NumoraCell** outs);
    /* Runs the first line of text (a block statement with the lines it spans) as
     * statements: -1 (nothing run) while the engine runs anything, also a module
     * function; else the error code (2 for a text not ending within
     * NUMORA_MODULE_TEXT_BYTES). */
    int (*evaluate)(NumoraEngine* engine, const char* text);
    /* Any out pointer may be null. A null matrix reports type NUMORA_MATRIX_NONE. */
    void (*matrixInfo)(NumoraEngine* engine, NumoraMatrix* matrix, double** data, int* rows, int* cols, int* type);
    /* Sends text to the host's output. */
    void (*print)(NumoraEngine* engine, const char* text);
    /* Sets engine error code; text (null: none) becomes the error's detail, cut to
     * NUMORA_MODULE_ERROR_CHARS characters. */
    void (*raiseError)(NumoraEngine* engine, int code, const char* text);
    /* Lets the host run; answers its result, 0 when it has no yield callback. */
    int (*yield)(NumoraEngine* engine);
    /* Writes the variable names, each followed by a line feed, into a buffer of
     * NUMORA_NAME_LIST_BYTES bytes. */
    void (*listNames)(NumoraEngine* engine, char* buffer);
    /* Stores cell's value as the global variable name (its matrix moves from a cell of
     * the module's, which stays the module's to release): the variable's cell, 0 for a
     * name that cannot be a variable, -1 while the engine runs anything. */
    intptr_t (*setVariable)(NumoraEngine* engine, const char* name, NumoraCell* cell, int caseSensitive);
    /* Asks the host for a graph window; null while the host offers none. */
    int (*graphWindow)(NumoraEngine* engine, int a, int b, void* out);
} ModuleApi;

/* The entry points a module exports under these names. */
#define NUMORA_MODULE_INIT "numoraModuleInit"
#define NUMORA_MODULE_CALL "numoraModuleCall"
#define NUMORA_MODULE_CLOSE "numoraModuleClose"

/* init: keeps services, sets *names to a null-terminated array of function names
 * (an empty name uses up its command number) that stays valid until close, and
 * answers 1; 0 refuses the load. */
typedef int (*NumoraModuleInitFn)(ModuleApi* services, const char* const** names);
/* call: runs the function whose position in the name array is command, with inCount
 * input cells (the engine's: read them, never release them) and *outCount output
 * cells of kind NUMORA_KIND_UNDEFINED; sets *outCount to the number of outputs it
 * filled. *outCount is the number of results the caller asked for: 0 for a call
 * made as a statement, which still brings one output cell, so a function that
 * gives a value fills outs[0] and sets *outCount to 1 (the statement's value),
 * and a function may act on whether a result was asked for. Command -1 copies
 * the module's version text into the NUMORA_MODULE_VERSION_BYTES buffer passed
 * as outs. Answers 1. */
typedef int (*NumoraModuleCallFn)(NumoraEngine* engine, int command, int* outCount, NumoraCell** outs, int inCount,
                                  NumoraCell** ins);
/* close: the engine unloads the module after it returns. Answers 1. */
typedef int (*NumoraModuleCloseFn)(NumoraEngine* engine);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
static_assert(sizeof(ModuleApi) == 16 * sizeof(void*), "the service table is sixteen words");
#else
_Static_assert(sizeof(ModuleApi) == 16 * sizeof(void*), "the service table is sixteen words");
#endif

#endif /* NUMORA_MODULE_H */
