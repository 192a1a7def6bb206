// ErrorMessages - the engine's error codes and their message table.
//
// Handlers report failures by setting an error code on the engine; the text a
// host reads is built from the message of that code. The table has 45
// messages in sixty slots; a code without a message reads "***BUG***".
#pragma once

// The engine's error codes, one name per number; the message of each is the
// slot of the same number in ErrorMessages.cpp. The error word of an engine,
// QalixEvaluate's and QalixScript's results and the tests all use these.
enum EngineError : int {
    errorNone = 0,
    errorInternal = 1,
    errorInvalidOperand = 2,
    errorOperationFailed = 3,
    errorWithDetail = 4,  // message " ": the detail text says what went wrong
    errorSyntaxMessage = 5,
    errorMathLibrary = 6,
    errorIndexOutOfRange = 7,
    errorAbort = 8,
    errorNotPositiveDefinite = 9,
    errorSingular = 10,
    errorUndefinedVariableOrFunction = 11,
    errorInvalidCondition = 12,
    errorDivisorHasZeros = 13,
    errorUndefinedVariable = 14,
    errorArgumentCount = 15,
    errorDimensions = 16,
    errorTooFewArguments = 17,
    errorOpenFile = 18,
    errorCallWithoutArguments = 19,
    errorInvalidIndex = 20,
    errorUsingUndefined = 21,
    errorElementCount = 22,
    errorInternalStack = 23,
    errorTooManyArguments = 24,
    errorNotSquare = 25,
    errorMethodNumber = 26,  // also a row whose handler is not built
    errorFileReadWrite = 27,
    errorCircularCascader = 28,
    errorCascaderTable = 29,
    errorStackTooDeep = 30,
    errorTooManyOutputs = 31,
    errorLibraryVersion = 33,
    errorDivisionByZero = 34,
    errorCompilerDomain = 35,
    errorCompilerSing = 36,
    errorPrecision = 37,
    errorExplicit = 38,
    errorAbortRequest = 39,
    errorIllegalAccess = 40,
    errorLoadLibrary = 41,
    errorOverDelete = 42,
    errorDeviceIo = 44,
    errorReturnToHost = 4096,  // exit and quit: back to the host, not a failure
    errorSyntax = -5,          // compile errors; the text uses message 5
};

namespace ErrorMessages {

constexpr int slotCount = 60;
constexpr int messageCount = 45;

// The built-in message of slot `code` (0-44), or null for an empty slot.
const char* builtinMessage(int code);

}  // namespace ErrorMessages
