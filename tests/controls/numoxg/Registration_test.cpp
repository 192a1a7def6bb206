// The graph control as a container meets it: registered in the registry file,
// created by ProgID, described by its type information, its look before it has
// a graph window, its about box and its property page.
#include <gtest/gtest.h>

#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>

#include "controls/numoxg/GraphControlFixture.h"
#include "platform/automation/ModalHook.h"
#include "platform/automation/PropertyPage.h"
#include "platform/automation/TypeDescription.h"

using numora::ControlRegistry;

// Checks the entries that registerLibrary wrote in SetUp. The lookup here is all lower case and
// the one after unregistering is mixed case, so find is expected to match a ProgID whatever its
// case.
TEST_F(GraphControlFixture, WritesTheRegistrationValues) {
    const auto control = ControlRegistry::find("panorel.graphctrl.1");
    ASSERT_TRUE(control);
    EXPECT_EQ(control->library, NUMOXG_PLUGIN);
    EXPECT_EQ(control->cls.kind, numora::ControlClass::Kind::Control);
    EXPECT_EQ(control->cls.typeName, "Panorel Graph Control");
    EXPECT_EQ(control->cls.toolboxBitmap, 1);
    EXPECT_TRUE(control->cls.insertable);
    EXPECT_EQ(control->cls.threadingModel, "Apartment");
    EXPECT_EQ(control->cls.miscStatus, 0x30191u);
    EXPECT_EQ(control->cls.propertyPages, QStringList{"Panorel.GraphCtrlPropPage.1"});
    EXPECT_EQ(control->typeLibrary, "NumoxgLib");
    EXPECT_EQ(control->typeLibraryVersion, "1.0");
    EXPECT_EQ(control->typeLibraryHelp, "Panorel Graph Control");
    const auto page = ControlRegistry::find("Panorel.GraphCtrlPropPage.1");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->cls.kind, numora::ControlClass::Kind::PropertyPage);
    EXPECT_EQ(page->cls.typeName, "Panorel Graph Property Page");
    // Unregistering takes the entries away again; only the control's ProgID is checked to be gone
    // afterwards.
    ASSERT_TRUE(ControlRegistry::unregisterLibrary(QStringLiteral(NUMOXG_PLUGIN)));
    EXPECT_FALSE(ControlRegistry::find("Panorel.GraphCtrl.1"));
}

// The control placed as a container places it is described by its own meta-object together with
// its dispatch table.
TEST_F(GraphControlFixture, TheTypeDescriptionIsTheControlsTable) {
    numora::AutomationControl* c = place(QRect(0, 0, 50, 50));
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->metaObject()->className(), "numoxg::CSorelGrpCtrl");
    const QString expected =
        "library NumoxgLib 1.0 \"Panorel Graph Control\"\n"
        "coclass SorelGrp default _DSorelGrp source _DSorelGrpEvents\n"
        "dispinterface _DSorelGrp\n"
        "  1 method VARIANT Copy()\n"
        "  2 method VARIANT GetWinHandle()\n"
        "  3 method VARIANT Print(VARIANT Option)\n"
        "  4 method VARIANT Write(VARIANT FileName, VARIANT Option)\n"
        "  -552 method void AboutBox()\n"
        "dispinterface _DSorelGrpEvents\n";
    // The text must match exactly: the dispids, the method order, the parameter names and the
    // trailing line for the empty events interface.
    EXPECT_EQ(numora::TypeDescription::text(*c->metaObject(), c->dispatchTable()), expected);
    // No properties of its own: only the exchange's version is kept.
    EXPECT_EQ(c->saveProperties(), (QVariantMap{{"_version", "1.0"}}));
}

// With running false and no parent, the control stays in design mode and is never shown, so it has
// no graph window and render paints only the control's own face.
TEST_F(GraphControlFixture, PaintsItsNameWhereNoGraphWindowCoversIt) {
    running = false;
    std::unique_ptr<numora::AutomationControl> c(ControlRegistry::createControl(progId, nullptr, this));
    ASSERT_NE(c, nullptr);
    c->resize(120, 120);
    QImage picture(c->size(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    c->render(&picture);
    // A point near the corner has to be the pure green background, while the middle of the top
    // edge must be some other colour.
    EXPECT_EQ(picture.pixelColor(4, 4), QColor(0, 255, 0));
    EXPECT_NE(picture.pixelColor(60, 0), QColor(0, 255, 0));
    // Counts the pixels in the band x 10..109, y 50..69 that are not background green; more than
    // 20 of them means the name was drawn there.
    int written = 0;
    for (int x = 10; x < 110; ++x)
        for (int y = 50; y < 70; ++y) written += picture.pixelColor(x, y) != QColor(0, 255, 0);
    EXPECT_GT(written, 20);
}

TEST_F(GraphControlFixture, TheAboutBoxAndThePropertyPage) {
    numora::AutomationControl* c = place(QRect(0, 0, 50, 50));
    QString title;
    QStringList texts;
    int pictures = 0;
    QRect ok;
    // The hook takes the place of the modal run of the dialog. It records the title, the label
    // texts, the labels that carry only a picture, and the button's geometry, then answers
    // Accepted so the call returns at once.
    numora::ModalHook::setHook([&](QDialog& d) {
        title = d.windowTitle();
        for (QLabel* l : d.findChildren<QLabel*>()) {
            if (l->text().isEmpty())
                pictures += !l->pixmap().isNull();
            else
                texts << l->text();
        }
        if (QPushButton* b = d.findChild<QPushButton*>()) ok = b->geometry();
        return int(QDialog::Accepted);
    });
    const numora::DispatchResult r = call(c, "AboutBox");
    // The hook is cleared so that no later dialog in the process is answered by this lambda.
    numora::ModalHook::setHook({});
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(title, "About Panorel Graph Control");
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], "Panorel Graph Control, Version 1.0");
    EXPECT_EQ(pictures, 1);
    // Only the left edge of the button is checked, to be past x 150.
    EXPECT_GT(ok.left(), 150);  // the OK button at the right

    ASSERT_EQ(c->propertyPages(), QStringList{"Panorel.GraphCtrlPropPage.1"});
    // Made with no parent and owned here, so the page is destroyed when the test ends.
    std::unique_ptr<QWidget> made(ControlRegistry::create("Panorel.GraphCtrlPropPage.1", nullptr));
    auto* page = qobject_cast<numora::PropertyPage*>(made.get());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->caption(), "General");
    const QList<QLabel*> labels = page->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(), "Properties of Panorel Graph Control");
    page->setControl(c);
    // The control has no properties beyond the kept version, so apply is expected to report false.
    EXPECT_FALSE(page->apply());
}
