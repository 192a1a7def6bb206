// VisaTypes - the types, status codes and attribute numbers of the instrument library
// standard that the engine uses, and the signatures of the nine entry points it binds.
// The library itself is outside the system and loaded at run time; this header lets the
// engine and our loopback library agree on what crosses between them.
#pragma once

#include <cstdint>

using ViStatus = int32_t;
using ViSession = uint32_t;
using ViObject = uint32_t;
using ViUInt16 = uint16_t;
using ViUInt32 = uint32_t;
using ViAttr = uint32_t;
using ViAttrState = uint64_t;  // pointer-sized on 64 bits

namespace visa {

constexpr ViStatus success = 0;
constexpr ViStatus errorSystemError = ViStatus(0xBFFF0000u);
constexpr ViStatus errorInvalidObject = ViStatus(0xBFFF000Eu);
constexpr ViStatus errorResourceNotFound = ViStatus(0xBFFF0011u);
constexpr ViStatus errorTimeout = ViStatus(0xBFFF0015u);
constexpr ViStatus errorAttributeNotSupported = ViStatus(0xBFFF001Du);
constexpr ViStatus errorAttributeStateNotSupported = ViStatus(0xBFFF001Eu);
constexpr ViStatus errorAllocation = ViStatus(0xBFFF003Cu);
constexpr ViStatus errorInvalidMask = ViStatus(0xBFFF0062u);

constexpr ViAttr attrSendEndEnable = 0x3FFF0016u;
constexpr ViAttr attrTimeoutValue = 0x3FFF001Au;
constexpr ViAttr attrReadBufferMode = 0x3FFF002Au;
constexpr ViAttr attrWriteBufferMode = 0x3FFF002Du;
constexpr ViAttr attrManufacturerId = 0x3FFF00D9u;
constexpr ViAttr attrModelCode = 0x3FFF00DFu;
constexpr ViUInt32 flushOnAccess = 1;
constexpr ViUInt16 readBuffer = 1;
constexpr ViUInt16 writeBuffer = 2;

using OpenDefaultRMFn = ViStatus (*)(ViSession*);
using OpenFn = ViStatus (*)(ViSession, const char*, ViUInt32, ViUInt32, ViSession*);
using GetAttributeFn = ViStatus (*)(ViObject, ViAttr, void*);
using SetAttributeFn = ViStatus (*)(ViObject, ViAttr, ViAttrState);
using ClearFn = ViStatus (*)(ViSession);
using WriteFn = ViStatus (*)(ViSession, const unsigned char*, ViUInt32, ViUInt32*);
using ReadFn = ViStatus (*)(ViSession, unsigned char*, ViUInt32, ViUInt32*);
using CloseFn = ViStatus (*)(ViObject);
using SetBufFn = ViStatus (*)(ViSession, ViUInt16, ViUInt32);

}  // namespace visa
