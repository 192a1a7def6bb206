// Calls by name and id, properties, raised errors, events, handlers that
// delete the control, calls from another thread, and the type description, on
// a small control of the tests' own.
#include <gtest/gtest.h>

#include <QDialog>
#include <QMetaObject>
#include <thread>
#include <vector>

#include "platform/automation/ControlSite.h"
#include "platform/automation/Dispatch.h"
#include "platform/automation/EventSink.h"
#include "platform/automation/ModalHook.h"
#include "platform/automation/SampleControl.h"
#include "platform/automation/TypeDescription.h"

using numora::Dispatch;
using numora::DispatchError;
using numora::DispatchResult;

namespace {

// A site whose user mode follows running: false means design mode, in which the control's setters
// accept Guarded.
class DesignSite : public numora::ControlSite {
public:
    bool userMode() const override { return running; }
    bool running = false;
};

}  // namespace

// Id 10 is Echo, as the type description lists. Echo's variant parameter takes a by-reference
// value unchanged, while Add converts text to long. An unknown name and an unknown id give
// different codes. Vanished is listed in the table but absent from the class, and fails as an
// unknown name. Fail raises an error whose code is its argument and drops any value.
TEST(Dispatching, MethodsByNameAndIdWithTheirArguments) {
    SampleControl c;
    QVariant text(QStringLiteral("hi"));
    struct Case {
        const char* what;
        DispatchResult result;
        QVariant value;
        uint32_t code;
    } cases[] = {
        {"variant parameter, by name", Dispatch::call(&c, "Echo", {2.5}), 2.5, 0},
        {"names are case-blind", Dispatch::call(&c, "eCHO", {1}), 1, 0},
        {"by id", Dispatch::call(&c, 10, {QStringLiteral("x")}), QStringLiteral("x"), 0},
        {"a by-reference value reaches a variant parameter as one",
         Dispatch::call(&c, "Echo", {numora::AutoVariant::byReference(&text)}), numora::AutoVariant::byReference(&text),
         0},
        {"typed parameters are converted", Dispatch::call(&c, "Add", {QStringLiteral("2"), 3.0}), 5, 0},
        {"a typed parameter that does not convert", Dispatch::call(&c, "Add", {QStringLiteral("two"), 3}), QVariant(),
         DispatchError::typeMismatch},
        {"too few arguments", Dispatch::call(&c, "Add", {1}), QVariant(), DispatchError::badParameterCount},
        {"an unknown name", Dispatch::call(&c, "Nothing", {}), QVariant(), DispatchError::unknownName},
        {"an unknown id", Dispatch::call(&c, 99, {}), QVariant(), DispatchError::memberNotFound},
        {"in the table, not in the class", Dispatch::call(&c, "Vanished", {}), QVariant(), DispatchError::unknownName},
        {"a raised error, its value dropped", Dispatch::call(&c, "Fail", {1234}), QVariant(), 1234},
        {"a void method", Dispatch::call(&c, "Fire", {QStringLiteral("abc")}), QVariant(), 0},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(k.result.error.code(), k.code) << k.what;
        // The by-reference case compares targets, since its result holds a reference to text
        // rather than the text itself.
        if (k.code == 0 && k.value.metaType() == QMetaType::fromType<numora::AutoReference>())
            EXPECT_EQ(numora::AutoVariant::dereferenced(k.result.value), text) << k.what;
        else
            EXPECT_EQ(k.result.value, k.value) << k.what;
    }
    // A raised error carries its description and help context as well as its code.
    const DispatchResult failed = Dispatch::call(&c, "Fail", {1234});
    EXPECT_EQ(failed.error.description(), "failed on purpose");
    EXPECT_EQ(failed.error.helpContext(), 42);
    // An error raised by one call is not seen by the next.
    EXPECT_TRUE(Dispatch::call(&c, "Echo", {1}).ok());
}

// In design mode, writing Guarded succeeds and marks the control modified. Once running, writing
// it by id 1 is refused with 0x800A017E and the value stays true. Property names are case-blind
// like method names. Count converts "12" to 12 but refuses "many". The read-only Label refuses
// writing with memberNotFound, and reading the method Echo as a property does too.
TEST(Dispatching, PropertiesReadWriteAndRefuse) {
    SampleControl c;
    DesignSite site;
    c.setClientSite(&site);
    EXPECT_TRUE(Dispatch::put(&c, "Guarded", true).ok());
    EXPECT_EQ(Dispatch::get(&c, 1).value, true);
    EXPECT_TRUE(c.isModified());
    site.running = true;
    const DispatchResult refused = Dispatch::put(&c, 1, false);
    EXPECT_EQ(refused.error.code(), 0x800A017Eu);
    EXPECT_EQ(Dispatch::get(&c, "guarded").value, true);
    // A property called like a method: no argument reads, one writes.
    EXPECT_TRUE(Dispatch::call(&c, "Count", {QStringLiteral("12")}).ok());
    EXPECT_EQ(Dispatch::call(&c, "Count").value, 12);
    EXPECT_EQ(Dispatch::put(&c, "Count", QStringLiteral("many")).error.code(), DispatchError::typeMismatch);
    EXPECT_EQ(Dispatch::put(&c, "Label", QStringLiteral("x")).error.code(), DispatchError::memberNotFound);
    EXPECT_EQ(Dispatch::get(&c, "Echo").error.code(), DispatchError::memberNotFound);
    EXPECT_EQ(Dispatch::get(&c, "Label").value, "sample");
}

// Loading an empty map gives the defaults, Guarded false and Count 7. Saving writes a _version
// entry with the marked properties and leaves out Label, and loading never marks the control
// modified.
TEST(Dispatching, ThePropertyExchangeKeepsMarkedPropertiesWithTheirDefaults) {
    SampleControl c;  // no site: a running container, whose setters refuse Guarded
    c.loadProperties({});
    EXPECT_FALSE(c.guarded());
    EXPECT_EQ(c.count(), 7);
    c.loadProperties({{"Guarded", true}, {"Count", QStringLiteral("oops")}});
    EXPECT_TRUE(c.guarded());  // loading stores without the run-time refusal
    EXPECT_EQ(c.count(), 7);   // a stored value of the wrong kind gives way to the default
    EXPECT_FALSE(c.isModified());
    const QVariantMap saved = c.saveProperties();
    EXPECT_EQ(saved.value("_version"), "1.5");
    EXPECT_EQ(saved.value("Guarded"), true);
    EXPECT_EQ(saved.value("Count"), 7);
    EXPECT_FALSE(saved.contains("Label"));
}

// The sink connects to the control's two events, Said and Counted, and receives each with its id.
// Fire with "four" raises Said with the text and its length 4, and writing Count raises Counted
// with the new value.
TEST(Dispatching, EventsReachTheSinkByIdWithTheirArguments) {
    SampleControl c;
    std::vector<numora::EventSink::Event> seen;
    numora::EventSink sink(&c, [&](const numora::EventSink::Event& e) { seen.push_back(e); });
    EXPECT_EQ(sink.connectedCount(), 2);
    Dispatch::call(&c, "Fire", {QStringLiteral("four")});
    Dispatch::put(&c, "Count", 3);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].id, 1);
    EXPECT_EQ(seen[0].name, "Said");
    EXPECT_EQ(seen[0].args, (QVariantList{QStringLiteral("four"), 4}));
    EXPECT_EQ(seen[1].id, 2);
    EXPECT_EQ(seen[1].args, QVariantList{3});
}

// A container's handler may delete the control whose event it handles, and the
// sink too: the call that fired the event answers without touching either.
TEST(Dispatching, AHandlerMayDeleteTheControlAndTheSinkDuringACall) {
    // The handler frees both the control and the sink, so neither is deleted at the end. The call
    // must still return ok after exactly one event.
    auto* c = new SampleControl;
    numora::EventSink* sink = nullptr;
    int seen = 0;
    sink = new numora::EventSink(c, [&](const numora::EventSink::Event&) {
        ++seen;
        delete c;
        delete sink;
    });
    const DispatchResult r = Dispatch::call(c, "Fire", {QStringLiteral("bye")});
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(seen, 1);
}

// A control belongs to its thread: calls from another are refused and run nothing.
TEST(Dispatching, CallsFromAnotherThreadAreRefused) {
    // Every way in, by name or id, through call, get or put, is tried from the other thread.
    // Afterwards nothing has fired and Count is still 0: the value of a control whose properties
    // were never loaded, not the default 7.
    SampleControl c;
    std::vector<DispatchResult> results;
    std::thread other([&] {
        results = {Dispatch::call(&c, "Fire", {QStringLiteral("x")}),
                   Dispatch::call(&c, 10, {1}),
                   Dispatch::get(&c, "Count"),
                   Dispatch::get(&c, 2),
                   Dispatch::put(&c, "Count", 5),
                   Dispatch::put(&c, 2, 5)};
    });
    // Joining before the checks means results is complete and no longer being written.
    other.join();
    for (const DispatchResult& r : results) {
        EXPECT_EQ(r.error.code(), DispatchError::wrongThread);
        EXPECT_FALSE(r.error.description().isEmpty());
        EXPECT_FALSE(r.value.isValid());
    }
    EXPECT_EQ(c.fired, 0);
    EXPECT_EQ(c.count(), 0);
}

// The text joins the class's signatures with the dispatch table, giving each member by id, kind,
// type and name. Label is marked readonly, and Vanished is shown as missing since the class has no
// such member.
TEST(Dispatching, TheTypeDescriptionListsTheTableWithTheClassesSignatures) {
    const QString expected =
        "library SampleLib 1.0 \"Sample library\"\n"
        "coclass Sample default _DSample source _DSampleEvents\n"
        "dispinterface _DSample\n"
        "  1 property BOOL Guarded\n"
        "  2 property long Count\n"
        "  3 property BSTR Label readonly\n"
        "  10 method VARIANT Echo(VARIANT Value)\n"
        "  11 method long Add(long Left, long Right)\n"
        "  12 method VARIANT Fail(VARIANT Code)\n"
        "  13 method void Fire(VARIANT Text)\n"
        "  14 missing Vanished\n"
        "dispinterface _DSampleEvents\n"
        "  1 event void Said(VARIANT Text, VARIANT Length)\n"
        "  2 event void Counted(long Number)\n";
    EXPECT_EQ(numora::TypeDescription::text(SampleControl::staticMetaObject, SampleControl::table()), expected);
}

// The hook receives the dialog, and its return value becomes the result of exec. Clearing it with
// an empty function after the check keeps it from reaching other tests.
TEST(Dispatching, ModalDialogsGoThroughTheHook) {
    int shown = 0;
    numora::ModalHook::setHook([&](QDialog& d) {
        ++shown;
        EXPECT_EQ(d.windowTitle(), "t");
        return int(QDialog::Accepted);
    });
    QDialog d;
    d.setWindowTitle("t");
    EXPECT_EQ(numora::ModalHook::exec(d), int(QDialog::Accepted));
    numora::ModalHook::setHook({});
    EXPECT_EQ(shown, 1);
}
