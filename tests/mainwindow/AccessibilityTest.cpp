// What assistive technology reads: the window as a frame, every control with a name and a
// description in the tree below it, and the picture buttons' tooltips.

#include <QAccessible>
#include <QFileDialog>
#include <QRadioButton>
#include <QSet>
#include <QToolButton>

#include <string>

#include "mainwindow/ReportView.h"
#include "tests/support/WindowFixture.h"

using namespace trunc32;

namespace {

using AccessibilityTest = WindowTest;

// Every object in the accessible tree below iface.
void Collect(QAccessibleInterface* iface, QSet<QObject*>& objects)
{
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        if (!child || objects.contains(child->object()))
            continue;
        objects.insert(child->object());
        Collect(child, objects);
    }
}

TEST_F(AccessibilityTest, TheWindowIsAFrameNamedByItsCaption)
{
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&form);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);   // a frame to AT-SPI, not a filler
    EXPECT_EQ(window->text(QAccessible::Name), form.windowTitle());
    EXPECT_EQ(window->object(), &form);
}

// With accessibility active, building a window already queries its interface: that one must be
// the frame too, not one cached with the plain widget's role.
TEST(AccessibilityWhileActiveTest, AWindowBuiltWhileAssistiveTechnologyListensIsAFrame)
{
    QAccessible::setActive(true);
    {
        TMainForm form;
        form.show();
        EXPECT_EQ(QAccessible::queryAccessibleInterface(&form)->role(), QAccessible::Window);
    }
    QAccessible::setActive(false);
}

TEST_F(AccessibilityTest, EveryControlIsInTheTreeWithANameAndADescription)
{
    QSet<QObject*> tree;
    Collect(QAccessible::queryAccessibleInterface(&form), tree);
    int controls = 0;
    for (QWidget* control : form.findChildren<QWidget*>()) {
        const QString objectName = control->objectName();
        if (objectName.isEmpty() || objectName.startsWith("qt_") || control->window() != &form)
            continue;   // Qt's own parts of a control, and the save dialog, a window of its own
        ++controls;
        const std::string name = control->objectName().toStdString();
        EXPECT_TRUE(tree.contains(control)) << name;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(iface, nullptr) << name;
        EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty()) << name;
        EXPECT_FALSE(iface->text(QAccessible::Description).isEmpty()) << name;
    }
    EXPECT_EQ(controls, 32);
}

struct Read {
    const char* control;
    QAccessible::Role role;
    const char* name;
};

TEST_F(AccessibilityTest, ControlsReadAsTheirKindUnderTheirCaption)
{
    const Read reads[] = {
        {"SaveReportSpeedButton", QAccessible::Button, "Save report"},
        {"PrintSpeedButton", QAccessible::Button, "Print report"},
        {"XEdit", QAccessible::EditableText, "X"},
        {"ReportRichEdit", QAccessible::EditableText, "Report"},
        {"FunctionExtendedSelectionRadioGroup", QAccessible::Grouping, "Function Extended Selection"},
        {"BenchmarkAllButton", QAccessible::Button, "Benchmark All"},
        {"CloseBitBtn", QAccessible::Button, "Close"},
        {"Label4", QAccessible::StaticText, "Benchmark"},
    };
    for (const Read& read : reads) {
        auto* control = form.findChild<QWidget*>(read.control);
        ASSERT_NE(control, nullptr) << read.control;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
        EXPECT_EQ(iface->role(), read.role) << read.control;
        EXPECT_EQ(iface->text(QAccessible::Name), read.name) << read.control;
    }
    // A group's items read as radio buttons under their own texts.
    QAccessibleInterface* item = QAccessible::queryAccessibleInterface(form.FunctionExtendedSelectionRadioGroup->Button(2));
    EXPECT_EQ(item->role(), QAccessible::RadioButton);
    EXPECT_EQ(item->text(QAccessible::Name), "Trunc32ExtendedGYBSSE3_1");
}

TEST_F(AccessibilityTest, PictureButtonsHaveTooltips)
{
    EXPECT_EQ(form.SaveReportSpeedButton->toolTip(), "Save report");
    EXPECT_EQ(form.PrintSpeedButton->toolTip(), "Print report");
}

} // namespace
