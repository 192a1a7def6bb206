/*
 * A function module for the engine tests, built as testmod.so against the
 * public module header alone. Each function exercises services of the table:
 * arithmetic on cells, several outputs, errors, calls back into the language,
 * and the services that must refuse while the engine runs. Built again with
 * TEST_MODULE_WITHOUT_CLOSE it lacks its close entry, which the engine must
 * refuse to load. Built with TEST_MODULE_WITH_HOOK (tm_hook.so) it also serves
 * "ddechanged", the engine's notice of a changed variable, which it prints.
 */
#include <stdio.h>
#include <string.h>

#include "numora_module.h"

static ModuleApi* api = 0;

enum {
    cmdAdd,
    cmdPair,
    cmdEcho,
    cmdError,
    cmdEvaluate,
    cmdCallBack,
    cmdServices,
    cmdNothing,
    cmdUnnamed,
    cmdSetVariable,
    cmdCallMany,
    cmdChanged
};

static const char* const names[] = {"tm_add",
                                    "tm_pair",
                                    "tm_echo",
                                    "tm_error",
                                    "tm_eval",
                                    "tm_callback",
                                    "tm_services",
                                    "tm_nothing",
                                    "",
                                    "tm_setvar",
                                    "tm_callmany",
#ifdef TEST_MODULE_WITH_HOOK
                                    "ddechanged",
#endif
                                    0};

/* A real matrix of the given shape in a cell, its elements through data. */
static int fillReal(NumoraEngine* e, NumoraCell* cell, int rows, int cols, double** data) {
    NumoraMatrix* m = api->newMatrix(e, rows, cols, 0);
    if (m == 0) return 0;
    api->matrixInfo(e, m, data, 0, 0, 0);
    cell->kind = NUMORA_KIND_VALUE;
    cell->matrix = m;
    return 1;
}

static int fillScalar(NumoraEngine* e, NumoraCell* cell, double x) {
    double* d = 0;
    if (!fillReal(e, cell, 1, 1, &d)) return 0;
    d[0] = x;
    return 1;
}

/* The characters of a string cell, at most size - 1 of them. */
static int textOf(NumoraEngine* e, const NumoraCell* cell, char* out, int size) {
    double* d = 0;
    int rows = 0, cols = 0, type = 0, k;
    if (cell == 0 || cell->kind != NUMORA_KIND_VALUE || (cell->flags & NUMORA_FLAG_STRING) == 0) return 0;
    api->matrixInfo(e, cell->matrix, &d, &rows, &cols, &type);
    if (type != NUMORA_MATRIX_REAL || rows * cols >= size) return 0;
    for (k = 0; k < rows * cols; ++k) out[k] = (char)(int)d[k];
    out[rows * cols] = 0;
    return 1;
}

NUMORA_MODULE_EXPORT int numoraModuleInit(ModuleApi* services, const char* const** namesOut) {
    api = services;
    *namesOut = names;
    return 1;
}

NUMORA_MODULE_EXPORT int numoraModuleCall(NumoraEngine* e, int command, int* outCount, NumoraCell** outs, int inCount,
                                          NumoraCell** ins) {
    int wanted = *outCount;
    *outCount = 0;
    switch (command) {
    case -1:
        snprintf((char*)outs, NUMORA_MODULE_VERSION_BYTES, "%s", "testmod 1.0");
        return 1;
    case cmdAdd: {
        /* a + b of two real matrices of one shape */
        double *a = 0, *b = 0, *r = 0;
        int ra = 0, ca = 0, ta = 0, rb = 0, cb = 0, tb = 0, k;
        if (inCount != 2 || ins[0]->kind != NUMORA_KIND_VALUE || ins[1]->kind != NUMORA_KIND_VALUE) {
            api->raiseError(e, 15, 0);
            return 1;
        }
        api->matrixInfo(e, ins[0]->matrix, &a, &ra, &ca, &ta);
        api->matrixInfo(e, ins[1]->matrix, &b, &rb, &cb, &tb);
        if (ta != NUMORA_MATRIX_REAL || tb != NUMORA_MATRIX_REAL || ra != rb || ca != cb) {
            api->raiseError(e, 16, 0);
            return 1;
        }
        if (!fillReal(e, outs[0], ra, ca, &r)) return 1;
        for (k = 0; k < ra * ca; ++k) r[k] = a[k] + b[k];
        *outCount = 1;
        return 1;
    }
    case cmdPair: {
        /* outputs 1, 2, ... as many as asked for; a statement's value is the first */
        int k;
        for (k = 0; k < (wanted > 0 ? wanted : 1); ++k)
            if (fillScalar(e, outs[k], k + 1)) *outCount = k + 1;
        return 1;
    }
    case cmdEcho: {
        /* the input's value, copied through a fresh matrix; a string stays one */
        double *from = 0, *to = 0;
        int rows = 0, cols = 0, type = 0, k, n;
        if (inCount < 1 || ins[0]->kind != NUMORA_KIND_VALUE) return 1;
        api->matrixInfo(e, ins[0]->matrix, &from, &rows, &cols, &type);
        outs[0]->matrix = api->newMatrix(e, rows, cols, type == NUMORA_MATRIX_COMPLEX);
        outs[0]->kind = NUMORA_KIND_VALUE;
        outs[0]->flags |= ins[0]->flags & NUMORA_FLAG_STRING;
        api->matrixInfo(e, outs[0]->matrix, &to, 0, 0, 0);
        n = rows * cols * (type == NUMORA_MATRIX_COMPLEX ? 2 : 1);
        for (k = 0; k < n; ++k) to[k] = from[k];
        *outCount = 1;
        return 1;
    }
    case cmdError: {
        /* error 6 with a 2000-character text */
        char text[2001];
        memset(text, 'm', 2000);
        text[2000] = 0;
        api->raiseError(e, 6, text);
        return 1;
    }
    case cmdEvaluate:
        /* evaluate refused while the engine runs: its answer, and nothing run */
        fillScalar(e, outs[0], api->evaluate(e, "tm_evaluated = 1"));
        *outCount = 1;
        return 1;
    case cmdCallBack: {
        /* tm_callback(name, x): name(x) through the engine, one output */
        char name[64];
        int n = inCount - 1;
        NumoraCell* result = api->newValue(e);
        NumoraCell* outList[1];
        outList[0] = result;
        if (inCount < 1 || !textOf(e, ins[0], name, sizeof name)) {
            api->releaseValue(e, result);
            api->raiseError(e, 2, "tm_callback: the first argument names a function");
            return 1;
        }
        api->callFunction(e, name, &n, ins + 1, 1, outList);
        /* the output moves into the engine's output cell */
        outs[0]->kind = result->kind;
        outs[0]->flags = result->flags & NUMORA_FLAG_STRING;
        outs[0]->matrix = result->matrix;
        result->kind = NUMORA_KIND_UNDEFINED;
        result->matrix = 0;
        api->releaseValue(e, result);
        *outCount = outs[0]->kind == NUMORA_KIND_UNDEFINED ? 0 : 1;
        return 1;
    }
    case cmdCallMany: {
        /* tm_callmany(name, n, args...): name(args) with n outputs, given back as a row */
        char name[64];
        double* d = 0;
        double* r = 0;
        int rows = 0, cols = 0, k, nargs = inCount - 2, nouts;
        NumoraCell* results[NUMORA_MODULE_MAX_CELLS];
        if (inCount < 2 || !textOf(e, ins[0], name, sizeof name)) return 1;
        api->matrixInfo(e, ins[1]->matrix, &d, &rows, &cols, 0);
        nouts = (int)d[0];
        if (nouts > NUMORA_MODULE_MAX_CELLS) nouts = NUMORA_MODULE_MAX_CELLS;
        for (k = 0; k < nouts; ++k) results[k] = api->newValue(e);
        api->callFunction(e, name, &nargs, ins + 2, nouts, results);
        if (fillReal(e, outs[0], 1, nouts, &r)) {
            for (k = 0; k < nouts; ++k) {
                double* x = 0;
                api->matrixInfo(e, results[k]->kind == NUMORA_KIND_VALUE ? results[k]->matrix : 0, &x, 0, 0, 0);
                r[k] = x != 0 ? x[0] : -1;
            }
            *outCount = 1;
        }
        for (k = 0; k < nouts; ++k) api->releaseValue(e, results[k]);
        return 1;
    }
    case cmdServices: {
        /* one element per service check, 1 when it held */
        double* r = 0;
        double* d = (double*)1;
        int rows = 9, cols = 9, type = 9;
        char list[NUMORA_NAME_LIST_BYTES];
        NumoraCell* fresh = api->newValue(e);
        NumoraMatrix* spare = api->newMatrix(e, 2, 2, 1);
        NumoraCell* known = api->findVariable(e, "TM_KNOWN", 0);
        if (!fillReal(e, outs[0], 1, 8, &r)) return 1;
        r[0] = fresh != 0 && fresh->kind == NUMORA_KIND_UNDEFINED;
        api->releaseValue(e, fresh);
        api->matrixInfo(e, spare, 0, &rows, &cols, &type);
        r[1] = rows == 2 && cols == 2 && type == NUMORA_MATRIX_COMPLEX;
        api->freeMatrix(e, spare);
        api->matrixInfo(e, 0, &d, &rows, &cols, &type);
        r[2] = d == 0 && rows == 0 && cols == 0 && type == NUMORA_MATRIX_NONE;
        r[3] = known != 0 && known->kind == NUMORA_KIND_VALUE && api->findVariable(e, "TM_KNOWN", 1) == 0 &&
               api->findVariable(e, "tm_add", 0) == 0;
        api->print(e, "tm_services printed\r\n");
        r[4] = api->yield(e) == 7;
        list[0] = 0;
        api->listNames(e, list);
        r[5] = strstr(list, "tm_Known\n") != 0;
        r[6] = api->graphWindow != 0 && api->graphWindow(e, 3, 4, 0) == 11;
        r[7] = api->setVariable(e, "tm_other", 0, 1) == -1;
        *outCount = 1;
        return 1;
    }
    case cmdNothing:
        return 1;
    case cmdSetVariable:
        /* setVariable refused while the engine runs */
        fillScalar(e, outs[0], (double)api->setVariable(e, "tm_stored", ins != 0 ? ins[0] : 0, 1));
        *outCount = 1;
        return 1;
    case cmdChanged: {
        char name[64], line[80];
        if (wanted != 0 || inCount != 1 || !textOf(e, ins[0], name, sizeof name)) return 1;
        snprintf(line, sizeof line, "ddechanged %s\r\n", name);
        api->print(e, line);
        return 1;
    }
    default:
        api->raiseError(e, 26, 0);
        return 1;
    }
}

#ifndef TEST_MODULE_WITHOUT_CLOSE
NUMORA_MODULE_EXPORT int numoraModuleClose(NumoraEngine* e) {
    api->print(e, "testmod closed\r\n");
    api = 0;
    return 1;
}
#endif
