// The engine control as a container meets it: registered in the registry file,
// created by ProgID through the plugin loader, described by its type
// information, sized, painted, and its property page.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPainter>

#include "controls/numox/TestContainer.h"
#include "platform/automation/AutomationControl.h"
#include "platform/automation/ControlRegistry.h"
#include "platform/automation/Dispatch.h"
#include "platform/automation/ModalHook.h"
#include "platform/automation/PropertyPage.h"
#include "platform/automation/TypeDescription.h"
#include "platform/system/ProfileFile.h"
#include "platform/system/ProfileLocation.h"

using numora::ControlRegistry;
using numoxtest::ConfigFolder;
using numoxtest::TestContainer;

// Registers the plugin into the fresh folder, checks every value written for the control and its
// property page, and then unregisters it.
TEST(NumoxRegistration, WritesTheRegistrationValuesAndRemovesThem) {
    ConfigFolder config;
    ASSERT_TRUE(ControlRegistry::registerLibrary(numoxtest::pluginPath()));
    // The registry file lies under the folder ConfigFolder set up, not under the user's own
    // configuration.
    EXPECT_EQ(ControlRegistry::filePath(), config.path() + "/numora/controls.ini");
    // The lowercase spelling still finds the entry the container creates as Numora.PanorelCtrl.1,
    // so the test expects ProgID lookup to ignore case.
    const auto control = ControlRegistry::find("numora.panorelctrl.1");
    ASSERT_TRUE(control);
    EXPECT_EQ(control->library, numoxtest::pluginPath());
    EXPECT_EQ(control->cls.kind, numora::ControlClass::Kind::Control);
    EXPECT_EQ(control->cls.typeName, "Panorel Control");
    EXPECT_EQ(control->cls.toolboxBitmap, 1);
    EXPECT_TRUE(control->cls.insertable);
    EXPECT_EQ(control->cls.threadingModel, "Apartment");
    EXPECT_EQ(control->cls.miscStatus, 0x30191u);
    EXPECT_EQ(control->cls.propertyPages, QStringList{"Numora.PanorelPropPage.1"});
    EXPECT_EQ(control->typeLibrary, "NumoxLib");
    EXPECT_EQ(control->typeLibraryVersion, "2.2");
    EXPECT_EQ(control->typeLibraryHelp, "Panorel - Numora ActiveX Control");
    // The property page gets an entry of its own, of kind PropertyPage, found by the name the
    // control lists in propertyPages.
    const auto page = ControlRegistry::find("Numora.PanorelPropPage.1");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->cls.kind, numora::ControlClass::Kind::PropertyPage);
    EXPECT_EQ(page->cls.typeName, "Panorel Property Page");

    // An entry of another library is left as it is; the library's own entries go.
    numora::ProfileFile::writeString(ControlRegistry::filePath(), "Other.Thing.1", "Library", "/elsewhere/other.so");
    // Entries are removed by their Library value, which is why the hand-written entry for another
    // library survives.
    ASSERT_TRUE(ControlRegistry::unregisterLibrary(numoxtest::pluginPath()));
    EXPECT_FALSE(ControlRegistry::find("Numora.PanorelCtrl.1"));
    EXPECT_FALSE(ControlRegistry::find("Numora.PanorelPropPage.1"));
    EXPECT_TRUE(ControlRegistry::find("Other.Thing.1"));
    QString error;
    // After unregistering, creating by the same ProgID fails and fills in the error rather than
    // returning a control.
    EXPECT_EQ(ControlRegistry::create("Numora.PanorelCtrl.1", nullptr, &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
}

TEST(NumoxRegistration, OnlyAbsolutePathsToControlLibrariesAreLoaded) {
    ConfigFolder config;
    // Nothing has been registered in this fresh folder, so the folder is made before the
    // hand-written entry goes into the registry file.
    ASSERT_TRUE(numora::ensureUserConfigDirectory());
    ASSERT_TRUE(numora::ProfileFile::writeString(ControlRegistry::filePath(), "Rel.Thing.1", "Library", "numox.so"));
    QString error;
    // A relative Library value is refused before anything is loaded, and the error says why.
    EXPECT_EQ(ControlRegistry::create("Rel.Thing.1", nullptr, &error), nullptr);
    EXPECT_TRUE(error.startsWith("not an absolute path")) << error.toStdString();
    // Registration is refused both for a path with no file and for a file that is not a control
    // plugin.
    EXPECT_FALSE(ControlRegistry::registerLibrary(QStringLiteral("/nonexistent/numox.so"), &error));
    EXPECT_FALSE(ControlRegistry::registerLibrary(QStringLiteral(NUMORA_NOT_A_PLUGIN), &error));
}

TEST(NumoxRegistration, TheTypeDescriptionIsTheControlsTables) {
    // The container registers the library and creates the control itself.
    TestContainer c(true);
    ASSERT_NE(c.control(), nullptr);
    // The object created by ProgID is the plugin's class, whose meta-object the description is
    // built from.
    EXPECT_STREQ(c.control()->metaObject()->className(), "numox::CPanorelCtrl");
    const QString expected =
        "library NumoxLib 2.2 \"Panorel - Numora ActiveX Control\"\n"
        "coclass Panorel default _DPanorel source _DPanorelEvents\n"
        "dispinterface _DPanorel\n"
        "  1 property BOOL DebugInfo\n"
        "  2 property BOOL OkToAbort\n"
        "  3 property BOOL MultiThreaded\n"
        "  4 method VARIANT Evaluate(VARIANT Expression)\n"
        "  5 method VARIANT Abort()\n"
        "  6 method VARIANT GetLastError()\n"
        "  7 method VARIANT IsVarNameOK(VARIANT VarName)\n"
        "  8 method VARIANT SetOption(VARIANT Name, VARIANT Value)\n"
        "  9 method VARIANT SetValue(VARIANT VarName, VARIANT VarData)\n"
        "  10 method VARIANT GetValue(VARIANT VarName, VARIANT InfoType)\n"
        "  11 method VARIANT GetVarList(VARIANT ProcName, VARIANT InfoType)\n"
        "  12 method VARIANT SetReturnValue(VARIANT VarName, VARIANT VarValue)\n"
        "  -552 method void AboutBox()\n"
        "dispinterface _DPanorelEvents\n"
        "  1 event void AppError(VARIANT ErrMessage)\n"
        "  2 event void ShowHelp(VARIANT Topic)\n"
        "  3 event void DebugInfo(VARIANT DebugFileName, VARIANT DebugLineNum, VARIANT DebugExInfo)\n"
        "  4 event void AppPrint(VARIANT PrintCode, VARIANT Line)\n"
        "  5 event void DebugStep(VARIANT StepFileName, VARIANT DebugLineNum, VARIANT DebugExInfo)\n"
        "  6 event void VarChanged(VARIANT VarName)\n"
        "  7 event void GraphCallback(VARIANT GraphOption, VARIANT lParam)\n"
        "  8 event void CalcDone(VARIANT CalcNesting)\n"
        "  9 event void UserEvent(VARIANT EventType, VARIANT EventParam)\n"
        "  10 event void AppDlg(VARIANT DialogType, VARIANT DialogTitle, VARIANT Message, VARIANT ExParam)\n";
    // The description is generated from the meta-object and the dispatch table, so a member added,
    // renamed or given a new id changes this text.
    EXPECT_EQ(numora::TypeDescription::text(*c.control()->metaObject(), c.control()->dispatchTable()), expected);
}

TEST(NumoxControl, KeepsItsSizeAndPaintsItsName) {
    TestContainer c(true);
    numora::AutomationControl* w = c.control();
    // The control starts at 80 by 25 and, per the loop below, rejects any other size, larger or
    // smaller.
    EXPECT_EQ(w->size(), QSize(80, 25));
    for (const QSize proposed : {QSize(200, 120), QSize(10, 300)}) {
        w->resize(proposed);
        EXPECT_EQ(w->size(), QSize(80, 25));
    }
    QImage picture(w->size(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    // The image is filled with white first, so any pixel the control leaves unpainted stays white.
    w->render(&picture);
    // Green inside the frame, the frame drawn with the painter's pen, and some text.
    EXPECT_EQ(picture.pixelColor(4, 3), QColor(0, 255, 0));
    // (40, 0) lies on the top edge, which the frame covers, so it is not the fill green.
    EXPECT_NE(picture.pixelColor(40, 0), QColor(0, 255, 0));
    int written = 0;
    for (int x = 10; x < 70; ++x)
        for (int y = 5; y < 20; ++y) written += picture.pixelColor(x, y) != QColor(0, 255, 0);
    // The scanned 60 by 15 region holds 900 pixels; more than 20 of them off-green is taken as the
    // name having been painted.
    EXPECT_GT(written, 20);
}

TEST(NumoxControl, ThePropertyPageShowsAndAppliesTheProperties) {
    TestContainer c(true);
    ASSERT_EQ(c.control()->propertyPages(), QStringList{"Numora.PanorelPropPage.1"});
    // Created without a parent, so the unique_ptr is the page's only owner and deletes it.
    std::unique_ptr<QWidget> made(ControlRegistry::create("Numora.PanorelPropPage.1", nullptr));
    auto* page = qobject_cast<numora::PropertyPage*>(made.get());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->caption(), "General");
    const QList<QCheckBox*> boxes = page->findChildren<QCheckBox*>();
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_EQ(boxes[0]->text(), "Numora engine to compile and provide debugging support");
    EXPECT_EQ(boxes[1]->text(), "Enable abort execution in progress");
    EXPECT_EQ(boxes[2]->text(), "Calculate in a separate thread");
    // The order of findChildren is not relied on for layout; the y checks confirm the boxes appear
    // top to bottom in the same order.
    EXPECT_LT(boxes[0]->y(), boxes[1]->y());
    EXPECT_LT(boxes[1]->y(), boxes[2]->y());

    // Binding loads the control's current values into the boxes; all three are set because this
    // control has each property on.
    page->setControl(c.control());
    for (QCheckBox* b : boxes) EXPECT_TRUE(b->isChecked());
    boxes[1]->setChecked(false);
    boxes[2]->setChecked(false);
    // OkToAbort is written; MultiThreaded is refused while the container runs.
    const numora::DispatchError refused = page->apply();
    // apply reports the refusal, yet per the next checks it still wrote OkToAbort before
    // MultiThreaded was refused.
    EXPECT_EQ(refused.code(), 0x800A017Eu);
    EXPECT_EQ(numora::Dispatch::get(c.control(), "OkToAbort").value, false);
    EXPECT_EQ(numora::Dispatch::get(c.control(), "MultiThreaded").value, true);
    // userMode now returns false, so the control is in design mode and accepts the MultiThreaded
    // change.
    c.running = false;
    EXPECT_FALSE(page->apply());
    EXPECT_EQ(numora::Dispatch::get(c.control(), "MultiThreaded").value, false);
}

TEST(NumoxControl, TheAboutBoxIsModal) {
    TestContainer c(true);
    QString title, text;
    // The hook stands in for running the dialog's loop, so the test never blocks. It collects the
    // title and label texts and answers Accepted.
    numora::ModalHook::setHook([&](QDialog& d) {
        title = d.windowTitle();
        for (QLabel* l : d.findChildren<QLabel*>()) text += l->text();
        return int(QDialog::Accepted);
    });
    const numora::DispatchResult r = c.call("AboutBox");
    // Cleared right away, since the hook captures this test's locals by reference.
    numora::ModalHook::setHook({});
    EXPECT_TRUE(r.ok());
    // AboutBox is declared void, so a successful call carries no value.
    EXPECT_FALSE(r.value.isValid());
    EXPECT_EQ(title, "About Panorel Control");
    EXPECT_EQ(text, "Panorel Control, Version 2.2");
}
