// The window right after start-up: contents, selections, control word, geometry and look.

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <string>

#include "candidates/Catalogue.h"
#include "mainwindow/Pictures.h"
#include "mainwindow/ReportView.h"
#include "tests/support/WindowFixture.h"

using namespace trunc32;

namespace {

using StartUpTest = WindowTest;

// The fixture's form is read as constructed, before it is shown and before any selection is made.
TEST_F(StartUpTest, FieldsReportAndSelectionsAreThoseOfTheControlTable)
{
    EXPECT_EQ(form.windowTitle(), "Trunc32 Benchmark & Validation for Quorvix Version 1.0");
    EXPECT_EQ(form.XEdit->text(), "65541.7142857143");
    EXPECT_EQ(form.IEdit->text(), "");
    EXPECT_EQ(form.ErrorEdit->text(), "");
    EXPECT_EQ(form.BenchEdit->text(), "");
    EXPECT_EQ(form.ReportRichEdit->toPlainText(), "");
    EXPECT_EQ(form.Set8087PrecisionRadioGroup->SelectedText(), "Extended");
    EXPECT_EQ(form.SetRoundModeRadioGroup->SelectedText(), "rmNearest");
    EXPECT_EQ(form.FunctionExtendedSelectionRadioGroup->SelectedText(), "Trunc32ExtendedRVN1");
    EXPECT_EQ(form.FunctionDoubleSelectionRadioGroup->SelectedText(), "Trunc32DoubleRVN1");
    EXPECT_EQ(form.FunctionSingleSelectionRadioGroup->SelectedText(), "Trunc32SingleRVN1");
    EXPECT_EQ(MainForm, &form);
}

// The fixture's form has already set the state up, so the test spoils it and builds a second form.
// The mask 0xF0FF clears bits 8 to 11, precision and rounding together; 0x0400 then puts 1, down,
// into the rounding field and leaves precision at 0, single.
TEST_F(StartUpTest, ControlWordAndSlotsMatchTheInitialSelections)
{
    // Single precision, rounding down and other slots: FormCreate must bring all of it back.
    Set8087CW((Get8087CW() & 0xF0FF) | 0x0400);
    Trunc32ExtendedFunction = Trunc32ExtendedMWT;
    Trunc32DoubleFunction = Trunc32DoubleGYBSSE3;
    Trunc32SingleFunction = Trunc32SingleRVNSSE_2;
    // The constructor alone must restore the state; nothing is shown or clicked.
    TMainForm fresh;
    const std::uint16_t word = Get8087CW();
    // 3 is the value behind the item "Extended" and 0 the one behind "rmNearest", the two start-up
    // selections.
    EXPECT_EQ(PrecisionField(word), 3);
    EXPECT_EQ(RoundingField(word), 0);
    EXPECT_EQ(word, Default8087CW);
    EXPECT_EQ(Trunc32ExtendedFunction, Trunc32ExtendedRVN1);
    EXPECT_EQ(Trunc32DoubleFunction, Trunc32DoubleRVN1);
    EXPECT_EQ(Trunc32SingleFunction, Trunc32SingleRVN1);
}

TEST_F(StartUpTest, GroupsShowTheCatalogueAndTheControlFieldItemsInOrder)
{
    // Collects the texts by index, so the comparisons check order as well as content. The order
    // matters because handlers work from the index: moving "rmUp" would make it load another
    // rounding value.
    const auto texts = [](const TRadioGroup& group) {
        QStringList items;
        for (int i = 0; i < group.ItemCount(); ++i)
            items.append(group.ItemText(i));
        return items;
    };
    EXPECT_EQ(texts(*form.Set8087PrecisionRadioGroup), QStringList({"Single", "Double", "Extended"}));
    EXPECT_EQ(texts(*form.SetRoundModeRadioGroup), QStringList({"rmNearest", "rmDown", "rmUp", "rmTruncate"}));
    EXPECT_EQ(texts(*form.FunctionExtendedSelectionRadioGroup),
        QStringList({"Trunc32ExtendedRVN1", "Trunc32ExtendedMWT", "Trunc32ExtendedGYBSSE3_1"}));
    EXPECT_EQ(texts(*form.FunctionDoubleSelectionRadioGroup),
        QStringList({"Trunc32DoubleRVN1", "Trunc32DoubleMWT", "Trunc32DoubleRVNSSE2_2", "Trunc32DoubleGYBSSE3"}));
    EXPECT_EQ(texts(*form.FunctionSingleSelectionRadioGroup),
        QStringList({"Trunc32SingleRVN1", "Trunc32SingleMWT", "Trunc32SingleRVNSSE_2", "Trunc32SingleGYB1SSE3"}));
    EXPECT_EQ(form.Set8087PrecisionRadioGroup->title(), "Set 8087 CW - Precision");
    EXPECT_EQ(form.SetRoundModeRadioGroup->title(), "Set Round Mode");
    EXPECT_EQ(form.FunctionExtendedSelectionRadioGroup->title(), "Function Extended Selection");
}

TEST_F(StartUpTest, EveryControlIsFoundByItsName)
{
    const QWidget* controls[] = {form.DevelopButton, form.FunctionExtendedSelectionRadioGroup, form.ReportRichEdit,
        form.Set8087PrecisionRadioGroup, form.SetRoundModeRadioGroup, form.IEdit, form.XEdit, form.Label1,
        form.Label2, form.ValidateExtendedButton, form.BenchmarkExtendedButton, form.Panel1,
        form.SaveReportSpeedButton, form.PrintSpeedButton, form.CloseBitBtn, form.Label3, form.ErrorEdit,
        form.BenchEdit, form.FunctionDoubleSelectionRadioGroup,
        form.FunctionSingleSelectionRadioGroup, form.ValidateAllButton, form.BenchmarkAllButton, form.Label4,
        form.Label5, form.BenchmarkDoubleButton, form.BenchmarkSingleButton, form.ValidateDoubleButton,
        form.ValidateSingleButton, form.BenchExtendedRTLButton, form.BenchDoubleRTLButton,
        form.BenchSingleRTLButton, form.ClearButton};
    QStringList names;
    for (const QWidget* control : controls) {
        // Must come before the lookup, which already reads the control's name.
        ASSERT_NE(control, nullptr);
        // Comparing pointers catches a shared name as well: the search returns one widget, so the
        // other control with that name would not match.
        EXPECT_EQ(form.findChild<QWidget*>(control->objectName()), control) << control->objectName().toStdString();
        names.append(control->objectName());
    }
    // The array has 32 controls, so two equal names would bring the count below 32.
    names.removeDuplicates();
    EXPECT_EQ(names.size(), 32);
    EXPECT_EQ(form.XEdit->objectName(), "XEdit");
    EXPECT_EQ(form.ReportRichEdit->objectName(), "ReportRichEdit");
    // The save dialog stores its state in the user's settings: it is made when Save is first clicked.
    EXPECT_EQ(form.SaveDialog1, nullptr);
}

// Qt settles the settings' folder at their first use in a process: this holds run on its own,
// as ctest runs it.
TEST(StartUpFiles, StartingShowingAndClosingTheWindowWritesNoFile)
{
    // An empty folder takes the place of the home folder, so anything written there shows up in
    // the listing at the end. The variables are set before the form exists, because Qt looks the
    // location up at first use.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    {
        // The inner block destroys the form before the folder is read, so a file written on
        // destruction would be found too.
        TMainForm form;
        form.show();
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    // Hidden entries are included because a settings folder such as .config begins with a dot. The
    // listing covers folders as well as files.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// The rectangle is x, y, width and height relative to the parent widget. Panel1 sits at 0, 0, so
// for the two buttons inside it these are the window's client coordinates as well.
struct PlacedControl {
    const char* name;
    QRect place;
};

TEST_F(StartUpTest, ControlsSitWhereTheTableSaysInClientCoordinates)
{
    EXPECT_EQ(form.size(), QSize(690, 570));
    const QRect screen = form.screen()->availableGeometry();
    // The Manhattan length adds the x and y differences, so the centres may be one pixel apart in
    // one direction only. That leaves room for the rounding of an integer centre.
    EXPECT_LE((form.geometry().center() - screen.center()).manhattanLength(), 1);
    const PlacedControl placed[] = {
        {"XEdit", {24, 72, 121, 21}},
        {"DevelopButton", {48, 144, 75, 25}},
        {"Set8087PrecisionRadioGroup", {24, 176, 145, 105}},
        {"FunctionSingleSelectionRadioGroup", {184, 288, 185, 105}},
        {"ReportRichEdit", {384, 64, 297, 329}},
        {"BenchEdit", {176, 424, 121, 21}},
        {"ValidateSingleButton", {32, 528, 121, 25}},
        {"BenchExtendedRTLButton", {320, 464, 113, 25}},
        {"BenchmarkAllButton", {584, 408, 89, 33}},
        {"CloseBitBtn", {592, 520, 75, 25}},
        {"Panel1", {0, 0, 690, 41}},
        {"SaveReportSpeedButton", {16, 8, 23, 22}},   // in Panel1
        {"PrintSpeedButton", {48, 8, 23, 22}},        // in Panel1
    };
    for (const PlacedControl& control : placed) {
        const auto* widget = form.findChild<QWidget*>(control.name);
        // Stops the test before the null pointer would be used in the next line.
        ASSERT_NE(widget, nullptr) << control.name;
        EXPECT_EQ(widget->geometry(), control.place) << control.name;
    }
    EXPECT_EQ(form.SaveReportSpeedButton->parentWidget(), form.Panel1);
    EXPECT_EQ(form.PrintSpeedButton->parentWidget(), form.Panel1);
}

TEST_F(StartUpTest, LabelsStartAtTheirCornerAndFitTheirCaption)
{
    const struct {
        QLabel* label;
        QPoint corner;
        const char* caption;
    } labels[] = {
        {form.Label1, {24, 56}, "X"},
        {form.Label2, {24, 96}, "I"},
        {form.Label3, {384, 48}, "Report"},
        {form.Label4, {176, 408}, "Benchmark"},
        {form.Label5, {32, 408}, "Error"},
    };
    for (const auto& expected : labels) {
        EXPECT_EQ(expected.label->text(), expected.caption);
        EXPECT_EQ(expected.label->pos(), expected.corner) << expected.caption;
        // Compared with the size hint and not with numbers, because the width of a text depends on
        // the fonts installed on the machine.
        EXPECT_EQ(expected.label->size(), expected.label->sizeHint()) << expected.caption;
    }
    // "X" must come out narrower than "Benchmark", which rules out one common width for all
    // labels.
    EXPECT_LT(form.Label1->width(), form.Label4->width());
}

TEST_F(StartUpTest, OnlyPanel1FollowsTheWindowsWidth)
{
    // Qt holds back the resize event of a hidden widget until it is shown, so without this call
    // the panel might not have followed the new size yet.
    form.show();
    form.resize(900, 640);
    EXPECT_EQ(form.Panel1->geometry(), QRect(0, 0, 900, 41));
    EXPECT_EQ(form.ReportRichEdit->geometry(), QRect(384, 64, 297, 329));
    EXPECT_EQ(form.CloseBitBtn->geometry(), QRect(592, 520, 75, 25));
    // Narrower than the original 690: the panel shrinks with the window, while BenchmarkAllButton
    // keeps its x of 584 and so lies beyond the right edge.
    form.resize(500, 400);
    EXPECT_EQ(form.Panel1->width(), 500);
    EXPECT_EQ(form.BenchmarkAllButton->pos(), QPoint(584, 408));
}

TEST_F(StartUpTest, FieldsHaveTheTooltipLookStayEditableAndAreReachedByMouseOnly)
{
    // The expected colours come from the form's own palette, so the test does not depend on the
    // colours of the desktop theme.
    const QPalette standard = form.palette();
    const QWidget* fields[] = {form.XEdit, form.IEdit, form.ErrorEdit, form.BenchEdit, form.ReportRichEdit};
    for (const QWidget* field : fields) {
        const std::string name = field->objectName().toStdString();
        EXPECT_EQ(field->palette().color(QPalette::Base), standard.color(QPalette::ToolTipBase)) << name;
        EXPECT_EQ(field->palette().color(QPalette::Text), standard.color(QPalette::ToolTipText)) << name;
        // QFont returns the family that was requested, not the one found as a substitute, so this
        // holds on a machine without that font.
        EXPECT_EQ(field->font().family(), "MS Sans Serif") << name;
        EXPECT_EQ(field->font().pixelSize(), 11) << name;
        // Click focus leaves the fields out of the tab chain, which is why the expected tab order
        // in the keyboard tests has none of them.
        EXPECT_EQ(field->focusPolicy(), Qt::ClickFocus) << name;
    }
    for (const QLineEdit* edit : {form.XEdit, form.IEdit, form.ErrorEdit, form.BenchEdit})
        EXPECT_FALSE(edit->isReadOnly()) << edit->objectName().toStdString();
    EXPECT_FALSE(form.ReportRichEdit->isReadOnly());
}

TEST_F(StartUpTest, WindowHasTheButtonFaceAndTheRequestedFont)
{
    // The role chooses the palette colour and autoFillBackground makes Qt paint it, so the two are
    // checked together.
    EXPECT_EQ(form.backgroundRole(), QPalette::Button);
    EXPECT_TRUE(form.autoFillBackground());
    EXPECT_EQ(form.font().family(), "MS Sans Serif");
    EXPECT_EQ(form.font().pixelSize(), 11);
    EXPECT_EQ(form.DevelopButton->font().pixelSize(), 11);
    EXPECT_FALSE(form.windowIcon().isNull());
}

// Enter clicks only the focused button, through a key handler of its own (KeysThatClickTest).
TEST_F(StartUpTest, NoButtonIsTheDefault)
{
    int buttons = 0;
    for (const QPushButton* button : form.findChildren<QPushButton*>()) {
        if (button->window() != &form)
            continue;   // the save dialog's own buttons
        ++buttons;
        // Both properties matter: an auto-default button in a dialog can become the default when
        // it gets the focus, without being set as such.
        EXPECT_FALSE(button->isDefault()) << button->objectName().toStdString();
        EXPECT_FALSE(button->autoDefault()) << button->objectName().toStdString();
    }
    // Keeps the loop from passing on an empty search. The 14 are the 19 entries of the tab chain
    // less its five radio groups; the picture buttons are tool buttons and don't count.
    EXPECT_EQ(buttons, 14);
}

TEST_F(StartUpTest, PictureButtonsShowTheirPictureWithoutCaptionAndTakeNoFocus)
{
    for (const QToolButton* button : {form.SaveReportSpeedButton, form.PrintSpeedButton}) {
        EXPECT_EQ(button->text(), "");
        // This policy is what keeps the focus in place when a picture button is clicked.
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(button->iconSize(), QSize(16, 16));
        EXPECT_FALSE(button->icon().isNull());
    }
    // In Qt the ampersand marks the next letter as the shortcut, here Alt+C, and is not displayed
    // as such.
    EXPECT_EQ(form.CloseBitBtn->text(), "&Close");
    EXPECT_FALSE(form.CloseBitBtn->icon().isNull());
}

TEST_F(StartUpTest, CloseButtonClosesTheWindowAlsoWithAReport)
{
    form.show();
    // With text in the report the window must still close at once, and no message may be
    // presented.
    form.ReportRichEdit->Append(QStringLiteral("Trunc32ExtendedRVN1\tPassed"));
    form.CloseBitBtn->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(presented.isEmpty());
}

// What a long command relies on between its items: the new report line and field texts on the
// screen at once, and the input queued meanwhile left for the event loop.
TEST_F(StartUpTest, RepaintNowPaintsWhatChangedAtOnceAndHandlesNoQueuedInput)
{
    form.show();
    // A window that is not exposed gets no paint events. Handling the pending events afterwards
    // uses up the first paints, so the counter installed below sees only what the changes cause.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QCoreApplication::processEvents();
    // Notes which watched object receives a paint event. Returning false passes the event on, so
    // the widgets still paint themselves.
    struct PaintCounter : QObject {
        QList<QObject*> painted;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                painted.append(watched);
            return false;
        }
    } counter;
    // A scroll area draws its content on the viewport, and the paint events go there, not to the
    // ReportRichEdit object itself.
    form.ReportRichEdit->viewport()->installEventFilter(&counter);
    form.BenchEdit->installEventFilter(&counter);
    form.ReportRichEdit->Append(QStringLiteral("Trunc32ExtendedRVN1\tPassed"));
    form.BenchEdit->setText(QStringLiteral("1.5"));
    form.XEdit->setText(QStringLiteral("typed"));
    // The posted event belongs to Qt's queue, which deletes it. setText leaves the cursor at the
    // end, so once handled the Backspace removes the last letter: "typed" becomes "type".
    QCoreApplication::postEvent(form.XEdit, new QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier));

    form.RepaintNow();

    EXPECT_TRUE(counter.painted.contains(form.ReportRichEdit->viewport()));
    EXPECT_TRUE(counter.painted.contains(form.BenchEdit));
    EXPECT_EQ(form.XEdit->text(), "typed");   // the queued key waits for the event loop
    QCoreApplication::processEvents();
    EXPECT_EQ(form.XEdit->text(), "type");    // and the loop handles it afterwards
}

// Each picture: 16 x 16 in at most 16 colours, its grey twin beside it, the lower-left olive
// transparent in both states.
class PictureTest : public testing::TestWithParam<Picture> {};

// The normal image fills columns 0 to 15 and its twin columns 16 to 31, so pixel (x, y) belongs
// with (16 + x, y). The two checks of row 15 look at the lower-left corner of each half.
TEST_P(PictureTest, BitmapHoldsTheNormalImageAndItsGreyTwinInSixteenColours)
{
    const QImage bitmap = PictureBitmap(GetParam());
    ASSERT_EQ(bitmap.size(), QSize(32, 16));
    EXPECT_LE(bitmap.colorCount(), 16);
    EXPECT_EQ(bitmap.pixelColor(0, 15), QColor(128, 128, 0));
    EXPECT_EQ(bitmap.pixelColor(16, 15), QColor(128, 128, 0));
    int red = 0;
    int opaque = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const QColor normal = bitmap.pixelColor(x, y);
            const QColor grey = bitmap.pixelColor(16 + x, y);
            if (normal == QColor(128, 128, 0)) {
                EXPECT_EQ(grey, normal) << x << "," << y;   // transparent in both
                continue;
            }
            ++opaque;
            // The comparison adds 1 for a pure red pixel and 0 otherwise.
            red += normal == QColor(255, 0, 0);
            // Equal red, green and blue parts make a grey, of any brightness.
            EXPECT_TRUE(grey.red() == grey.green() && grey.green() == grey.blue()) << x << "," << y;
        }
    EXPECT_GT(red, 0);   // the arrow, the lamp
    // The integer division gives 85, so at least 86 of the 256 pixels must be drawn; a nearly
    // empty picture fails.
    EXPECT_GT(opaque, 16 * 16 / 3);
}

TEST_P(PictureTest, IconMasksTheOliveAndKeepsADistinctDisabledImage)
{
    const QIcon icon = PictureIcon(GetParam());
    const QImage normal = icon.pixmap(QSize(16, 16), QIcon::Normal).toImage();
    const QImage disabled = icon.pixmap(QSize(16, 16), QIcon::Disabled).toImage();
    const QImage bitmap = PictureBitmap(GetParam());
    ASSERT_EQ(normal.size(), QSize(16, 16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // The bitmap's normal half decides the expected mask for both states, which works
            // because the twin has its olive at the same places. Only 0 and 255 are accepted, so
            // edges may not be half transparent.
            const bool transparent = bitmap.pixelColor(x, y) == QColor(128, 128, 0);
            EXPECT_EQ(normal.pixelColor(x, y).alpha(), transparent ? 0 : 255) << x << "," << y;
            EXPECT_EQ(disabled.pixelColor(x, y).alpha(), transparent ? 0 : 255) << x << "," << y;
            // Colours are compared for drawn pixels only; under a transparent one the stored
            // colour has no visible meaning.
            if (!transparent) {
                EXPECT_EQ(normal.pixelColor(x, y).rgb(), bitmap.pixelColor(x, y).rgb()) << x << "," << y;
            }
        }
    EXPECT_NE(normal, disabled);
}

// Runs both picture tests for each picture. The function supplies the end of the test name, so a
// failure reads ".../Print" instead of ".../1"; names must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Pictures, PictureTest, testing::Values(Picture::SaveReport, Picture::Print),
    [](const testing::TestParamInfo<Picture>& info) {
        return std::string(info.param == Picture::SaveReport ? "SaveReport" : "Print");
    });

// The window's icon holds the sizes installed for the desktop, from the same PNGs.
TEST(ApplicationIconTest, HoldsTheSixInstalledSizesEachDrawnAtItsSize)
{
    const QIcon icon = ApplicationIcon();
    ASSERT_FALSE(icon.isNull());
    QList<QSize> sizes = icon.availableSizes();
    // The order in which the icon reports its sizes is not part of the check, so they are sorted
    // by width first.
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    EXPECT_EQ(sizes, QList<QSize>({{16, 16}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}}));
    for (const QSize size : sizes) {
        const QImage image = icon.pixmap(size).toImage();
        // Asking for a listed size must return an image of just that size, so each size is looked
        // at on its own.
        EXPECT_EQ(image.size(), size);
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << size.width();   // the tile's rounded corner
        // For the 16 pixel image this is (8, 8), inside the tile, which must be fully opaque.
        EXPECT_EQ(image.pixelColor(size.width() / 2, size.height() / 2).alpha(), 255) << size.width();
    }
}

} // namespace
