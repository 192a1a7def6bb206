#pragma once
// AutoVariant - the system's variants on QVariant. A QVariant holding nothing
// is Empty, std::nullptr_t is Null, int is a 32-bit integer, double, QString
// and bool are what they say, an AutoArray is an array of its element type and
// an AutoReference is a by-reference value of its target's type; typeOf gives
// the system's code for each (0x6005 for a by-reference array of doubles).
// The conversions are the ones controls apply to their arguments: a value that
// does not convert is reported, never guessed at.

#include <QString>
#include <QVariant>
#include <cstdint>

#include "platform/automation/AutoArray.h"
#include "platform/automation/AutoReference.h"

namespace numora {

class AutoVariant {
public:
    // The type code (AutoType) of a value; a QVariant of any other kind is Variant.
    static uint16_t typeOf(const QVariant& value);

    static QVariant null();
    static QVariant fromArray(const AutoArray& array);
    // A by-reference value naming the caller's variant, which must outlive its use.
    static QVariant byReference(QVariant* target);

    // The value itself: a by-reference value's target (a copy that shares nothing the
    // caller can still change), any other value as given.
    static QVariant dereferenced(const QVariant& value);
    // The array a value holds, directly or through a reference; invalid when none.
    static AutoArray arrayOf(const QVariant& value);

    // Conversions, through a reference as well. Empty converts to "" and 0; Null and
    // arrays convert to nothing; texts convert to numbers when they are one (C locale);
    // true is -1 as a number and "True" as text; doubles round to the nearest integer,
    // halves to even, and must fit 32 bits.
    static bool toText(const QVariant& value, QString* out);
    static bool toInt32(const QVariant& value, int32_t* out);
    static bool toDouble(const QVariant& value, double* out);
};

}  // namespace numora
