/*
 * Supplies SampleControl's dispatch table and the bodies of its setters and invokable members. The
 * table gives dispatch ids to three properties, five methods and two events. The Guarded setter
 * refuses writes in user mode and sends a change notice, Count's setter emits Counted, and Fail
 * raises the error code it is given.
 */
#include "platform/automation/SampleControl.h"

#include "platform/automation/DispatchTable.h"

const numora::DispatchTable& SampleControl::table() {
    using K = numora::DispatchTable::Kind;
    // Function-local static: built on the first call, then the same table is returned by every
    // call.
    static const numora::DispatchTable t(
        {"SampleLib", "1.0", "Sample library", "Sample", "_DSample", "_DSampleEvents", "1.5"},
        {
            {1, K::Property, "Guarded", false},
            {2, K::Property, "Count", 7},
            {3, K::Property, "Label"},
            {10, K::Method, "Echo"},
            {11, K::Method, "Add"},
            {12, K::Method, "Fail"},
            {13, K::Method, "Fire"},
            {14, K::Method, "Vanished"},
            {1, K::Event, "Said"},
            {2, K::Event, "Counted"},
        });
    return t;
}

void SampleControl::setGuarded(bool on) {
    // While properties are being loaded the user-mode check is skipped, so a saved value is still
    // restored.
    if (!loadingProperties() && ambientUserMode()) {
        raiseError({0x800A017Eu, QStringLiteral("not while running")});
        return;
    }
    guarded_ = on;
    // Dispatch id 1 is the Guarded entry in the table; no notice is sent during loading.
    if (!loadingProperties()) notifyPropertyChanged(1);
}

void SampleControl::setCount(int n) {
    count_ = n;
    emit Counted(n);
}

QVariant SampleControl::Echo(const QVariant& Value) { return Value; }

int SampleControl::Add(int Left, int Right) { return Left + Right; }

QVariant SampleControl::Fail(const QVariant& Code) {
    // Even after raising, the method returns 99.
    raiseError({uint32_t(Code.toInt()), QStringLiteral("failed on purpose"), 42});
    return QVariant(99);
}

void SampleControl::Fire(const QVariant& Text) {
    ++fired;
    // Length is the character count of the text's string form, for example "hi" gives 2.
    emit Said(Text, QVariant(int(Text.toString().size())));
}
