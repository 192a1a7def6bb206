/*
 * Tests the VClass registry of runtime class descriptors. Each class keeps a static descriptor
 * with a name, a factory, a size and the bases it names. Descriptors register on construction, so
 * find and createByName can look them up by name. isA and vclassCast follow every base named,
 * through the descriptor chain. The test classes include an abstract one, one without a default
 * constructor, and Printer, whose descriptor names a second base that its C++ class lacks.
 */
#include "platform/classlib/VClass.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/classlib/VContainer.h"
#include "platform/classlib/VObjArray.h"
#include "platform/classlib/VObject.h"
#include "platform/classlib/VOrdCollect.h"
#include "platform/classlib/VPathString.h"
#include "platform/classlib/VString.h"
#include "platform/system/DebugOutput.h"

namespace {

// corners is pure virtual, so no instance can be made by name.
class Shape : public VObject {
public:
    static const VClass classInfo;
    const VClass* iam() const override { return &classInfo; }
    virtual int corners() const = 0;
};

class Machine : public VObject {
public:
    static const VClass classInfo;
    const VClass* iam() const override { return &classInfo; }
};

class Square : public Shape {
public:
    static const VClass classInfo;
    const VClass* iam() const override { return &classInfo; }
    int corners() const override { return 4; }
};

// Descriptors may name up to three bases although the C++ class has one.
class Printer : public Square {
public:
    static const VClass classInfo;
    const VClass* iam() const override { return &classInfo; }
};

// It has no default constructor for the factory to call.
class NeedsArgument : public VObject {
public:
    static const VClass classInfo;
    explicit NeedsArgument(int) {}
    const VClass* iam() const override { return &classInfo; }
};

// Each descriptor takes a name, a factory, the object size and its bases.
const VClass Shape::classInfo("TestShape", vclassFactory<Shape>(), sizeof(Shape), {&VObject::classInfo});
const VClass Machine::classInfo("TestMachine", vclassFactory<Machine>(), sizeof(Machine), {&VObject::classInfo});
const VClass Square::classInfo("TestSquare", vclassFactory<Square>(), sizeof(Square), {&Shape::classInfo});
// Machine is named here as a second base of Printer, but Printer does not derive from it in C++.
const VClass Printer::classInfo("TestPrinter", vclassFactory<Printer>(), sizeof(Printer),
                                {&Square::classInfo, &Machine::classInfo});
const VClass NeedsArgument::classInfo("TestNeedsArgument", vclassFactory<NeedsArgument>(), sizeof(NeedsArgument),
                                      {&VObject::classInfo});

}  // namespace

TEST(VClass, ObjectsAreMadeByNameAndAnswerTheirDescriptor) {
    std::unique_ptr<VObject> sq(VClass::createByName("TestSquare"));
    ASSERT_NE(sq, nullptr);
    EXPECT_EQ(sq->iam(), &Square::classInfo);
    EXPECT_STREQ(sq->iam()->name(), "TestSquare");
    EXPECT_EQ(sq->iam()->size(), sizeof(Square));
    // The cast to Shape succeeds through Square's descriptor, which names Shape as its base.
    EXPECT_EQ(vclassCast<Shape>(sq.get())->corners(), 4);

    // The library's own classes are registered under their class names.
    for (const char* name : {"VObject", "VString", "VPathString", "VOrdCollect", "VObjArray", "VContainer"}) {
        std::unique_ptr<VObject> o(VClass::createByName(name));
        ASSERT_NE(o, nullptr) << name;
        EXPECT_STREQ(o->iam()->name(), name);
    }
    // Unknown names, abstract classes and classes without a default constructor make nothing.
    EXPECT_EQ(VClass::createByName("NoSuchClass"), nullptr);
    EXPECT_EQ(VClass::createByName("teststring"), nullptr);
    EXPECT_EQ(VClass::createByName(nullptr), nullptr);
    // The abstract class is registered; only creating it fails.
    EXPECT_NE(VClass::find("TestShape"), nullptr);
    EXPECT_EQ(VClass::createByName("TestShape"), nullptr);
    EXPECT_EQ(VClass::createByName("TestNeedsArgument"), nullptr);
}

TEST(VClass, ClassTestsFollowEveryBase) {
    Printer p;
    EXPECT_TRUE(p.isA(Printer::classInfo));
    EXPECT_TRUE(p.isA(Square::classInfo));
    EXPECT_TRUE(p.isA(Shape::classInfo));
    EXPECT_TRUE(p.isA(Machine::classInfo));  // through the second base
    EXPECT_TRUE(p.isA(VObject::classInfo));
    EXPECT_FALSE(p.isA(VString::classInfo));

    Square s;
    EXPECT_FALSE(s.isA(Printer::classInfo));
    EXPECT_FALSE(s.isA(Machine::classInfo));
    // Square's descriptor names no Machine base, so the cast answers null.
    EXPECT_EQ(vclassCast<Machine>(static_cast<VObject*>(&s)), nullptr);
    // Printer names Machine as a base only in its descriptor: the cast stays safe.
    EXPECT_EQ(vclassCast<Machine>(static_cast<VObject*>(&p)), nullptr);
    // A real C++ base: the cast answers the same object.
    EXPECT_EQ(vclassCast<Square>(static_cast<VObject*>(&p)), &p);

    VPathString path("a/b");
    EXPECT_TRUE(path.isA(VString::classInfo));
    EXPECT_NE(vclassCast<VString>(static_cast<VObject*>(&path)), nullptr);
    // A null object casts to null.
    EXPECT_EQ(vclassCast<VPathString>(static_cast<VObject*>(nullptr)), nullptr);
}

TEST(VClass, DescriptorsOfUnloadedCodeLeaveTheRegistry) {
    int bugs = 0;
    // The sink counts debug reports; setDebugSink answers the previous sink, which is restored
    // below.
    auto old = numora::setDebugSink([](void* c, const char*) { ++*static_cast<int*>(c); }, &bugs);
    {
        // A scope-local descriptor with no factory is registered only while it exists.
        VClass temporary("TestTemporary", nullptr, 8, {&VObject::classInfo});
        EXPECT_EQ(VClass::find("TestTemporary"), &temporary);
        // A second descriptor of a taken name is refused and does not displace the first.
        VClass duplicate("VString", nullptr, 1);
        // The refused duplicate is reported once through the debug sink.
        EXPECT_EQ(bugs, 1);
        EXPECT_EQ(VClass::find("VString"), &VString::classInfo);
    }
    numora::setDebugSink(old);
    // Leaving the scope removed the temporary; destroying the refused duplicate left VString's
    // entry in place.
    EXPECT_EQ(VClass::find("TestTemporary"), nullptr);
    EXPECT_EQ(VClass::find("VString"), &VString::classInfo);
}
