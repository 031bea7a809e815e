// The report's lines as the commands and the view share them: append, exchange, clear, capacity.

#include <gtest/gtest.h>

#include <QTextCursor>
#include <QTextDocument>

#include <functional>
#include <utility>

#include "fpcontrol/Exception.h"
#include "session/ReportModel.h"
#include "tests/support/SessionFixture.h"

using namespace trunc32;

namespace {

TEST(ReportView, HoldsTheLinesInOrderAndExchangesTwoOfThem)
{
    ReportModel view;
    EXPECT_EQ(view.Count(), 0);
    view.Append("first");
    view.Append("second\tDouble\t3");
    view.Append("third");
    EXPECT_EQ(view.Count(), 3);
    EXPECT_EQ(view.Line(1), "second\tDouble\t3");
    view.Exchange(0, 2);
    EXPECT_EQ(view.Lines(), QStringList({"third", "second\tDouble\t3", "first"}));
    // Exchanging a line with itself is allowed and leaves the order alone.
    view.Exchange(1, 1);
    EXPECT_EQ(view.Lines(), QStringList({"third", "second\tDouble\t3", "first"}));
    // With three lines the highest index is 2, so 3 is refused; the text read below shows that the
    // refused exchange changed nothing.
    EXPECT_THROW(view.Exchange(2, 3), Exception);
    EXPECT_EQ(view.Document().toPlainText(), "third\nsecond\tDouble\t3\nfirst");
}

// Reads the report through Line(i) alone, as the reference that Lines() is held against.
QStringList OneByOne(const ReportModel& view)
{
    QStringList lines;
    for (int i = 0; i < view.Count(); ++i)
        lines.append(view.Line(i));
    return lines;
}

TEST(ReportView, ReadsEveryLineAtOnceAsItReadsEachOnItsOwnWhateverChangedTheText)
{
    ReportModel view;
    QTextDocument& document = view.Document();
    // Edits the document past the model, as typing in the view does. The position counts
    // characters from the start of the whole document, line breaks included, not from the start of
    // a line.
    const auto typeAt = [&document](int position, const QString& text) {
        QTextCursor cursor(&document);
        cursor.setPosition(position);
        cursor.insertText(text);
    };
    // Characters that a plain-text reading would turn into others, and every way the text changes:
    // the model's own edits, a user's typing in the view, undo and redo.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"nothing yet", [] {}},
        {"an empty line on an empty report", [&] { view.Append(QString()); }},
        {"lines with odd characters", [&] {
             view.Append(QStringLiteral("a\u00a0b\tDouble\t3"));
             // QTextDocument::toPlainText() turns U+2028 into a newline, so splitting that text at
             // newlines would give this one line as two.
             view.Append(QStringLiteral("line\u2028separator"));
             view.Append(QString());
             view.Append(QStringLiteral("\t"));
         }},
        {"an exchange", [&] { view.Exchange(0, 2); }},
        {"exchanges at once", [&] { view.ExchangeAdjacent({2, 1, 0}); }},
        {"typing into a line", [&] { typeAt(1, QStringLiteral("typed")); }},
        {"typing a line break", [&] { typeAt(3, QStringLiteral("\n")); }},
        {"an append after typing", [&] { view.Append(QStringLiteral("last")); }},
        {"undo", [&] { document.undo(); }},
        {"exchanges at once after undo", [&] { view.ExchangeAdjacent({0, 1}); }},
        {"undo of those", [&] { document.undo(); }},
        {"redo", [&] { document.redo(); }},
        {"clear", [&] { view.Clear(); }},
        {"an append after clear", [&] { view.Append(QStringLiteral("first")); }},
    };
    // The changes add up: each runs on what the earlier ones left, so their order matters. The
    // exchanges at 2, 1 and 0, for example, need at least four lines, and five have been appended
    // by then.
    for (const auto& [what, change] : changes) {
        change();
        EXPECT_EQ(view.Lines(), OneByOne(view)) << what;
    }
}

TEST(ReportView, ExchangesBeyondTheEndRaiseBeforeAnyIsMade)
{
    ReportModel view;
    for (const char* line : {"a", "b", "c"})
        view.Append(line);
    view.SetLineNote(0, "note");
    EXPECT_THROW(view.ExchangeAdjacent({0, 1, 2}), Exception);
    EXPECT_THROW(view.ExchangeAdjacent({-1}), Exception);
    EXPECT_EQ(view.Lines(), QStringList({"a", "b", "c"}));
    view.ExchangeAdjacent({0, 1});
    EXPECT_EQ(view.Lines(), QStringList({"b", "c", "a"}));
    EXPECT_EQ(view.LineNote(2), "note");
}

TEST(ReportView, ClearEmptiesTheReportAndTheNextLineBecomesLineZero)
{
    RecordedSession recorded;
    Session& session = recorded.session;
    session.Clear();
    EXPECT_EQ(session.Report().Count(), 0);
    session.Report().Append("a\tPassed");
    session.Report().Append("b\tFailed");
    session.Clear();
    EXPECT_EQ(session.Report().Count(), 0);
    // An empty QTextDocument still has one empty block; were a break put before this line, Lines()
    // would begin with an empty line.
    session.Report().Append("c\tPassed");
    EXPECT_EQ(session.Report().Lines(), QStringList({"c\tPassed"}));
}


TEST(ReportView, AnAppendBeyondTheCapacityRaisesAndLeavesTheReportAsItWas)
{
    ReportModel view;
    EXPECT_GE(view.Capacity(), 10 * 1024 * 1024);
    view.SetCapacity(12);   // "abcde" + break + "fghij" + the final separator
    view.Append("abcde");
    view.Append("fghij");
    try {
        // The two lines already use up all 12, so even one more character does not fit.
        view.Append("k");
        FAIL() << "no exception";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "RichEdit line insertion error");
    }
    EXPECT_EQ(view.Lines(), QStringList({"abcde", "fghij"}));
}


} // namespace
