// CodeWords - the numbers that compiled code is made of.
//
// Opcode numbers are rows of the opcode table and are stored in compiled
// code, also in library files, so they are fixed; the control words end a
// block and travel to the run level that consumes them. Parsers and the run
// loop name words through these constants instead of bare numbers.
#pragma once

#include <cstdint>

namespace CodeWords {

// Control words: any word with one of bits 10-15 set ends the block being run.
constexpr int32_t STOP = 32768;
constexpr int32_t BREAKWORD = 16384;
constexpr int32_t RETURNWORD = 8192;
constexpr int32_t controlMask = 0xFC00;

constexpr int32_t Nop = 0;
constexpr int32_t Dpop = 1;
constexpr int32_t Stkclr = 2;
constexpr int32_t PrintQueued = 3;
constexpr int32_t Cmnd4 = 4;
constexpr int32_t ProcedureFile = 5;
constexpr int32_t PrintLocalVar = 6;
constexpr int32_t Call = 7;
constexpr int32_t While = 9;
constexpr int32_t If = 10;
constexpr int32_t For = 11;
constexpr int32_t Varpush = 12;
constexpr int32_t Assign = 13;
constexpr int32_t LeftDivide = 14;
constexpr int32_t Vareval = 15;
constexpr int32_t ElementAssign = 16;
constexpr int32_t OperatorInc = 17;
constexpr int32_t OperatorDec = 18;
constexpr int32_t Submatrix = 19;
constexpr int32_t PushMinusOne = 20;
constexpr int32_t MatrixSolution = 21;
constexpr int32_t Inv = 22;
constexpr int32_t Negate = 23;
constexpr int32_t Add = 24;
constexpr int32_t Sub = 25;
constexpr int32_t MatrixProduct = 26;
constexpr int32_t MatrixDivision = 27;
constexpr int32_t MatrixPower = 28;
constexpr int32_t RowConcat = 29;
constexpr int32_t ColConcat = 30;
constexpr int32_t Greater = 31;
constexpr int32_t GreaterEqual = 32;
constexpr int32_t Less = 33;
constexpr int32_t LessEqual = 34;
constexpr int32_t Equal = 35;
constexpr int32_t NotEqual = 36;
constexpr int32_t And = 37;
constexpr int32_t Or = 38;
constexpr int32_t Not = 39;
constexpr int32_t PushEmpty = 40;
constexpr int32_t Mul = 41;
constexpr int32_t Div = 42;
constexpr int32_t ElementPower = 43;
constexpr int32_t Shift = 44;
constexpr int32_t Rotate = 45;
constexpr int32_t RelationBegin = 46;
constexpr int32_t RelationPropagate = 47;
constexpr int32_t RelationInput = 48;
constexpr int32_t RelationRemove = 49;
constexpr int32_t ToApp = 50;
constexpr int32_t Conj = 55;
constexpr int32_t DoubleEval = 64;
constexpr int32_t ComplexEval = 65;
constexpr int32_t StrEval = 66;
constexpr int32_t SystemCall = 74;
constexpr int32_t Transpose = 94;
constexpr int32_t Cmnd101 = 101;
constexpr int32_t IndexOne = 109;
constexpr int32_t IndexRowCol = 110;
constexpr int32_t IndexRowAll = 111;
constexpr int32_t IndexAllCol = 112;
constexpr int32_t IndexAllAll = 113;
constexpr int32_t IndexAll = 114;
constexpr int32_t StepVector = 115;
constexpr int32_t ClockOp = 134;
constexpr int32_t CmndNoArg = 158;
constexpr int32_t Function = 159;
constexpr int32_t AssignValueFirst = 160;
constexpr int32_t LineNum = 165;
constexpr int32_t PrintTop = 167;
constexpr int32_t ElementAssignList = 169;
constexpr int32_t Nop172 = 172;

inline bool isControlWord(int32_t w) { return (w & controlMask) != 0 || w < 0; }

}  // namespace CodeWords
