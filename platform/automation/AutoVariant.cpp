/*
 * Maps QVariants to the AutoType codes and converts them to text, doubles and 32-bit integers.
 * typeOf reads the Qt meta type, and the array and reference wrappers add their flags to the
 * element code. Each conversion first follows references through dereferenced, then switches on
 * typeOf of the target. On failure a conversion answers false and leaves out untouched.
 */
#include "platform/automation/AutoVariant.h"

#include <QLocale>
#include <cmath>
#include <cstddef>
#include <limits>

#include "platform/automation/AutoType.h"

namespace numora {

namespace {

// The C locale makes "." the decimal point whatever the user's locale, and trimming lets " 2.5 "
// read as 2.5.
bool textToDouble(const QString& text, double* out) {
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (ok) *out = v;
    return ok;
}

}  // namespace

// An invalid AutoArray reads as Empty. A reference combines ByRef with its target's code: a
// reference to a Double array gives 0x4000 | 0x2000 | 5 = 0x6005, and a null target gives 0x4000.
// Any meta type not listed reads as Variant.
uint16_t AutoVariant::typeOf(const QVariant& value) {
    const QMetaType t = value.metaType();
    switch (t.id()) {
    case QMetaType::UnknownType:
        return AutoType::Empty;
    case QMetaType::Nullptr:
        return AutoType::Null;
    case QMetaType::Int:
        return AutoType::Int32;
    case QMetaType::Double:
        return AutoType::Double;
    case QMetaType::QString:
        return AutoType::Text;
    case QMetaType::Bool:
        return AutoType::Bool;
    default:
        break;
    }
    if (t == QMetaType::fromType<AutoArray>()) {
        const AutoArray a = value.value<AutoArray>();
        return a.isValid() ? uint16_t(AutoType::Array | a.elementType()) : uint16_t(AutoType::Empty);
    }
    if (t == QMetaType::fromType<AutoReference>()) {
        const QVariant* target = value.value<AutoReference>().target;
        return uint16_t(AutoType::ByRef | (target != nullptr ? typeOf(*target) : uint16_t(AutoType::Empty)));
    }
    return AutoType::Variant;
}

QVariant AutoVariant::null() { return QVariant::fromValue(nullptr); }

QVariant AutoVariant::fromArray(const AutoArray& array) { return QVariant::fromValue(array); }

QVariant AutoVariant::byReference(QVariant* target) { return QVariant::fromValue(AutoReference{target}); }

// Follows chains of references down to a plain value; a null target anywhere yields an invalid
// QVariant, which typeOf reads as Empty.
QVariant AutoVariant::dereferenced(const QVariant& value) {
    if (value.metaType() != QMetaType::fromType<AutoReference>()) return value;
    const QVariant* target = value.value<AutoReference>().target;
    return target != nullptr ? dereferenced(*target) : QVariant();
}

AutoArray AutoVariant::arrayOf(const QVariant& value) {
    const QVariant v = dereferenced(value);
    return v.metaType() == QMetaType::fromType<AutoArray>() ? v.value<AutoArray>() : AutoArray();
}

// Double uses 15 significant digits with 'g', so 0.1 gives "0.1" and 1e20 gives "1e+20"; Empty
// gives an empty text.
bool AutoVariant::toText(const QVariant& value, QString* out) {
    const QVariant v = dereferenced(value);
    switch (typeOf(v)) {
    case AutoType::Empty:
        *out = QString("");
        return true;
    case AutoType::Int32:
        *out = QString::number(v.toInt());
        return true;
    case AutoType::Double:
        *out = QString::number(v.toDouble(), 'g', 15);
        return true;
    case AutoType::Text:
        *out = v.toString();
        return true;
    case AutoType::Bool:
        *out = v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        return true;
    case AutoType::Variant:
        if (!v.canConvert<QString>()) return false;
        *out = v.toString();
        return true;
    default:
        return false;  // Null and arrays
    }
}

bool AutoVariant::toDouble(const QVariant& value, double* out) {
    const QVariant v = dereferenced(value);
    switch (typeOf(v)) {
    case AutoType::Empty:
        *out = 0;
        return true;
    case AutoType::Int32:
        *out = v.toInt();
        return true;
    case AutoType::Double:
        *out = v.toDouble();
        return true;
    case AutoType::Text:
        return textToDouble(v.toString(), out);
    case AutoType::Bool:
        *out = v.toBool() ? -1 : 0;
        return true;
    case AutoType::Variant: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (ok) *out = d;
        return ok;
    }
    default:
        return false;
    }
}

bool AutoVariant::toInt32(const QVariant& value, int32_t* out) {
    double d = 0;
    if (!toDouble(value, &d) || !std::isfinite(d)) return false;
    // The range is checked after rounding: 2147483647.4 gives 2147483647, but 2147483647.5 rounds
    // to 2147483648 and is refused; 2.5 gives 2 and 3.5 gives 4.
    d = std::nearbyint(d);  // the default rounding: halves to even
    if (d < std::numeric_limits<int32_t>::min() || d > std::numeric_limits<int32_t>::max()) return false;
    *out = int32_t(d);
    return true;
}

}  // namespace numora
