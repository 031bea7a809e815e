// The standard error box: its text rule, the guard around handlers, and the box itself.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include <stdexcept>

#include "fpcontrol/Exception.h"
#include "mainwindow/ErrorBox.h"

using namespace trunc32;

namespace {

// The rule compares character codes and knows nothing of punctuation. The full stop is 0x2E, so
// '?' (0x3F) gets one added, while '!' (0x21), ')' (0x29) and '-' (0x2D) do not.
TEST(ErrorBoxTextTest, AppendsAFullStopWhenTheLastCharacterLiesAboveIt)
{
    const struct {
        const char* message;
        const char* text;
    } cases[] = {
        {"Integer owerflow", "Integer owerflow."},
        {"'' is not a valid floating point value", "'' is not a valid floating point value."},
        {"ends in a digit 5", "ends in a digit 5."},
        {"ends in a slash /", "ends in a slash /."},   // '/' lies just above '.'
        {"already ends.", "already ends."},
        {"ends in a hyphen -", "ends in a hyphen -"},   // '-' lies just below '.'
        {"asks?", "asks?."},                             // '?' lies above '.'
        {"exclaims!", "exclaims!"},
        {"(in brackets)", "(in brackets)"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorBoxText(QString::fromLatin1(c.message)), QString::fromLatin1(c.text)) << c.message;
    // The code of the accented letter is 0xE9, above the full stop; compared as a signed 8-bit
    // char it would be negative and get none.
    EXPECT_EQ(ErrorBoxText(QStringLiteral("caf\u00E9")), QStringLiteral("caf\u00E9."));
}

class GuardTest : public testing::Test {
protected:
    QStringList presented;

private:
    // Collects the texts instead of showing a box that would wait for a click. It is declared
    // after the list, so it is destroyed first and the presenter never outlives the list it writes
    // to.
    const Seam<void(const QString&)>::Override presenter_ =
        ErrorPresenter().Replace([this](const QString& text) { presented.append(text); });
};

// One handler for each kind of throw: the program's own Exception, a processor fault, a standard
// exception, and a value that is no exception at all and so has no message to show. Each text also
// passes through the full-stop rule.
TEST_F(GuardTest, WhateverLeavesAHandlerIsPresentedOnceAndGoesNoFurther)
{
    EXPECT_NO_THROW(RunGuarded([] { throw Exception("Invalid function selected"); }));
    EXPECT_NO_THROW(RunGuarded([] { throw EProcessorFault("Invalid floating point operation"); }));
    EXPECT_NO_THROW(RunGuarded([] { throw std::runtime_error("from the library"); }));
    EXPECT_NO_THROW(RunGuarded([] { throw 42; }));
    EXPECT_EQ(presented, QStringList({"Invalid function selected.", "Invalid floating point operation.",
                             "from the library.", "Unknown error."}));
}

TEST_F(GuardTest, AHandlerThatReturnsPresentsNothingAndKeepsWhatItChanged)
{
    int changed = 0;
    RunGuarded([&] { changed = 1; });
    RunGuarded([&] {
        changed = 2;
        throw Exception("late");
        changed = 3;
    });
    // Neither 1 nor 3: the guard undoes nothing, and the handler is not resumed after the throw.
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(presented, QStringList({"late."}));
}

TEST_F(GuardTest, AReplacedPresenterHandsBackTheOneInForceWhenItsScopeEnds)
{
    QStringList other;
    {
        // The returned object must be kept in a variable, because the replacement lasts only as
        // long as it does. When the block ends, the fixture's presenter is in force again, not the
        // standard one.
        const auto replaced = ErrorPresenter().Replace([&](const QString& text) { other.append(text); });
        RunGuarded([] { throw Exception("to the other"); });
    }
    RunGuarded([] { throw Exception("to mine"); });
    EXPECT_EQ(other, QStringList({"to the other."}));
    EXPECT_EQ(presented, QStringList({"to mine."}));
}

TEST(ErrorBoxTest, IsCriticalWithOneOkButtonAndTheExecutablesNameAsCaption)
{
    const auto box = MakeErrorBox(QStringLiteral("Integer owerflow."), nullptr);
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    EXPECT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->text(), "Integer owerflow.");
    // Worked out from the running program, so here it is the name of the test executable.
    const QString executable = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    EXPECT_EQ(box->windowTitle(), executable);
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Ok));
}

// A quoted value may have 81 characters, just the length of a shortened one: 40 from each end and
// the ellipsis. So 81 stay whole and 82 is the first length to be cut. Each quoted value is
// measured on its own, and a quote without a partner encloses nothing.
TEST(ErrorBoxTest, ShowsALongQuotedValueByItsEndsAroundAnEllipsis)
{
    const QString head(40, u'1');
    const QString tail(40, u'9');
    const QString longValue = head + QString(99'920, u'0') + tail;
    const struct {
        QString text;
        QString shown;
    } cases[] = {
        {"'" + longValue + "' is not a valid floating point value.", "'" + head + u'\u2026' + tail + "' is not a valid floating point value."},
        {"'" + QString(81, u'5') + "' fits.", "'" + QString(81, u'5') + "' fits."},
        {"'" + QString(82, u'5') + "' and '" + QString(82, u'6') + "'.",
            "'" + QString(40, u'5') + u'\u2026' + QString(40, u'5') + "' and '" + QString(40, u'6') + u'\u2026' + QString(40, u'6') + "'."},
        {"no quotes at all", "no quotes at all"},
        {"one ' quote only", "one ' quote only"},
    };
    // The label is cut to 100 characters, or a failure would print the value of 100000.
    for (const auto& c : cases)
        EXPECT_EQ(MakeErrorBox(c.text, nullptr)->text(), c.shown) << c.text.left(100).toStdString();
}

} // namespace
