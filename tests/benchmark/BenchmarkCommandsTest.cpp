// The benchmark commands: what each appends and shows, the guard around candidate runs alone,
// and Benchmark All's run through every catalogue entry with the report kept ordered.

#include "BenchmarkFixture.h"

#include <QMap>
#include <QPushButton>

#include <optional>
#include <stdexcept>

#include "AllCandidates.h"
#include "ReportLines.h"

namespace {

// Readings 12.345 seconds apart: a score of 370.35, written "370".
const std::vector<double> TwelveSeconds{Reading(12, 0, 0, 0), Reading(12, 0, 12, 345)};

QString Field(const QString& line, int index) { return line.section(u'\t', index, index); }

// The three catalogue groups' selected items.
std::vector<int> Selections(const TMainForm& form)
{
    return {form.FunctionExtendedSelectionRadioGroup->ItemIndex(), form.FunctionDoubleSelectionRadioGroup->ItemIndex(),
        form.FunctionSingleSelectionRadioGroup->ItemIndex()};
}

// One single-type command, with the entry selected before it runs (the fastest, to keep the run short).
struct SingleCommand {
    const char* name;
    void (TMainForm::*command)(QObject*);
    TRadioGroup* TMainForm::*catalogueGroup;
    int selectedItem;
    const char* lineName;   // the reference's fixed name; a candidate's is its item's text
    const char* typeWord;
    const char* lastResult;
};

void PrintTo(const SingleCommand& command, std::ostream* os) { *os << command.name; }

class SingleCommandTest : public BenchmarkTest, public testing::WithParamInterface<SingleCommand> {};

TEST_P(SingleCommandTest, AppendsItsLineUnorderedAndShowsTheSameScoreText)
{
    const SingleCommand& command = GetParam();
    TRadioGroup& group = *(form.*command.catalogueGroup);
    group.SetItemIndex(command.selectedItem);
    const QString name = command.lineName ? QString(command.lineName) : group.SelectedText();
    form.ReportRichEdit->Append("Earlier\tSingle\t5");
    const std::vector<int> selectedBefore = Selections(form);
    ScriptClock(TwelveSeconds);

    (form.*command.command)(nullptr);

    const QString line = name + "\t" + command.typeWord + "\t370";
    EXPECT_EQ(form.ReportRichEdit->Lines(), QStringList({"Earlier\tSingle\t5", line}));
    EXPECT_EQ(form.BenchEdit->text(), "370");
    EXPECT_EQ(form.IEdit->text(), command.lastResult);
    EXPECT_EQ(Selections(form), selectedBefore);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, ProgressEvent::Kind::CandidateStarted);
    EXPECT_EQ(events[0].candidate, name);
    EXPECT_EQ(events[1].kind, ProgressEvent::Kind::CandidateEnded);
    EXPECT_EQ(events[1].candidate, name);
    EXPECT_EQ(events[1].detail, "370");
}

INSTANTIATE_TEST_SUITE_P(Commands, SingleCommandTest, testing::Values(
    SingleCommand{"BenchmarkExtended", &TMainForm::BenchmarkExtendedButtonClick,
        &TMainForm::FunctionExtendedSelectionRadioGroup, 2, nullptr, "Extended", "-1"},
    SingleCommand{"BenchmarkDouble", &TMainForm::BenchmarkDoubleButtonClick,
        &TMainForm::FunctionDoubleSelectionRadioGroup, 3, nullptr, "Double", "-1"},
    SingleCommand{"BenchmarkSingle", &TMainForm::BenchmarkSingleButtonClick,
        &TMainForm::FunctionSingleSelectionRadioGroup, 3, nullptr, "Single", "-2147481216"},
    // The references are named alike whichever candidate is selected.
    SingleCommand{"BenchExtendedRTL", &TMainForm::BenchExtendedRTLButtonClick,
        &TMainForm::FunctionExtendedSelectionRadioGroup, 1, "TruncExtendedRTL", "Extended", "-1"},
    SingleCommand{"BenchDoubleRTL", &TMainForm::BenchDoubleRTLButtonClick,
        &TMainForm::FunctionDoubleSelectionRadioGroup, 2, "TruncDoubleRTL", "Double", "-1"},
    SingleCommand{"BenchSingleRTL", &TMainForm::BenchSingleRTLButtonClick,
        &TMainForm::FunctionSingleSelectionRadioGroup, 1, "TruncSingleRTL", "Single", "-2147481216"}),
    [](const testing::TestParamInfo<SingleCommand>& info) { return std::string(info.param.name); });

TEST_F(BenchmarkTest, ACandidateCommandTurnsAnErrorOfAnyClassIntoTheFailedLine)
{
    UseClock([]() -> double { throw std::runtime_error("not an Exception"); });
    form.BenchEdit->setText("earlier score");

    form.BenchmarkDoubleButtonClick(nullptr);

    EXPECT_EQ(form.ReportRichEdit->Lines(), QStringList{"Trunc32DoubleRVN1\tFailed\t999"});
    EXPECT_EQ(form.BenchEdit->text(), "earlier score");
}

TEST_F(BenchmarkTest, AReferenceCommandLetsItsErrorThroughWithoutALine)
{
    BreakClock();
    form.BenchEdit->setText("earlier score");

    EXPECT_THROW(form.BenchDoubleRTLButtonClick(nullptr), Exception);

    EXPECT_EQ(form.ReportRichEdit->Count(), 0);
    EXPECT_EQ(form.BenchEdit->text(), "earlier score");
}

TEST_F(BenchmarkTest, BenchmarkAllEndsAtAFailingReferenceRunWithItsCaptionStillRunning)
{
    BreakClock();

    EXPECT_THROW(form.BenchmarkAllButtonClick(nullptr), Exception);

    EXPECT_EQ(form.BenchmarkAllButton->text(), "Running");
    EXPECT_EQ(form.ReportRichEdit->Count(), 0);
    EXPECT_EQ(Selections(form), std::vector<int>({0, 0, 0}));
}

// The names of the built-ins of a type, or of all, in the tests' own list.
QStringList BuiltinNames(std::optional<InputType> type = std::nullopt)
{
    QStringList names;
    for (const CandidateUnderTest& candidate : AllCandidates())
        if (!type || candidate.type == *type)
            names.append(QString::fromStdString(candidate.name));
    return names;
}

// The last built-in of a type in the tests' own list.
AnyRoutine LastBuiltin(InputType type)
{
    AnyRoutine last;
    for (const CandidateUnderTest& candidate : AllCandidates())
        if (candidate.type == type)
            last = candidate.routine;
    return last;
}

// The reference and the catalogue of one type, as Benchmark All runs them.
struct TypeGroup {
    QString typeWord;
    QStringList names;
};

std::vector<TypeGroup> TypeGroups()
{
    return {{"Extended", QStringList{"TruncExtendedRTL"} + BuiltinNames(InputType::Extended)},
        {"Double", QStringList{"TruncDoubleRTL"} + BuiltinNames(InputType::Double)},
        {"Single", QStringList{"TruncSingleRTL"} + BuiltinNames(InputType::Single)}};
}

TEST_F(BenchmarkTest, BenchmarkAllOnAnEmptyReportLeavesEachTypeGroupOrderedByScore)
{
    QStringList captionsWhileRunning;
    const auto hook = ProgressHook().Replace([&](const ProgressEvent& event) {
        events.push_back(event);
        captionsWhileRunning.append(form.BenchmarkAllButton->text());
    });

    form.BenchmarkAllButtonClick(nullptr);

    const QStringList lines = form.ReportRichEdit->Lines();
    ASSERT_EQ(lines.size(), 14);
    QMap<QString, QString> scoreTexts;
    int row = 0;
    for (const TypeGroup& group : TypeGroups()) {
        QStringList names;
        int previousScore = -1;
        for (int i = 0; i < group.names.size(); ++i, ++row) {
            const QString& line = lines[row];
            names.append(Field(line, 0));
            EXPECT_EQ(Field(line, 1), group.typeWord) << line.toStdString();
            bool isNumber = false;
            const int score = Field(line, 2).toInt(&isNumber);
            EXPECT_TRUE(isNumber) << line.toStdString();
            EXPECT_GE(score, previousScore) << "out of score order: " << line.toStdString();
            previousScore = score;
            scoreTexts[Field(line, 0)] = Field(line, 2);
        }
        names.sort();
        QStringList expected = group.names;
        expected.sort();
        EXPECT_EQ(names, expected) << group.typeWord.toStdString();
    }

    // The runs in order, each ended with the score text its line shows.
    QStringList started;
    for (const ProgressEvent& event : EventsOf(ProgressEvent::Kind::CandidateStarted))
        started.append(event.candidate);
    EXPECT_EQ(started, QStringList({"TruncExtendedRTL", "TruncDoubleRTL", "TruncSingleRTL"})
            + BuiltinNames());
    for (const ProgressEvent& event : EventsOf(ProgressEvent::Kind::CandidateEnded))
        EXPECT_EQ(event.detail, scoreTexts.value(event.candidate)) << event.candidate.toStdString();

    EXPECT_EQ(captionsWhileRunning, QStringList(28, "Running"));
    EXPECT_EQ(form.BenchmarkAllButton->text(), "Benchmark All");
    EXPECT_EQ(form.FunctionExtendedSelectionRadioGroup->SelectedText(), "Trunc32ExtendedGYBSSE3_1");
    EXPECT_EQ(form.FunctionDoubleSelectionRadioGroup->SelectedText(), "Trunc32DoubleGYBSSE3");
    EXPECT_EQ(form.FunctionSingleSelectionRadioGroup->SelectedText(), "Trunc32SingleGYB1SSE3");
    EXPECT_EQ(AnyRoutine(Trunc32ExtendedFunction), LastBuiltin(InputType::Extended));
    EXPECT_EQ(AnyRoutine(Trunc32DoubleFunction), LastBuiltin(InputType::Double));
    EXPECT_EQ(AnyRoutine(Trunc32SingleFunction), LastBuiltin(InputType::Single));
    EXPECT_EQ(form.BenchEdit->text(), scoreTexts.value("Trunc32SingleGYB1SSE3"));
    EXPECT_EQ(form.IEdit->text(), "-2147481216");
}

TEST_F(BenchmarkTest, BenchmarkAllAfterValidationLinesGivesEachCandidateItsScoreLineAlone)
{
    QStringList candidates = BuiltinNames();
    QStringList validationLines;
    for (const QString& name : candidates)
        validationLines.append(ValidationLine(name, true));
    for (const QString& line : validationLines)
        form.ReportRichEdit->Append(line);

    form.BenchmarkAllButtonClick(nullptr);

    // The validation lines stay on top, untouched by the score pass; below them each type's
    // fourteen score lines, ordered by score within the type, and no failed line.
    const QStringList lines = form.ReportRichEdit->Lines();
    ASSERT_EQ(lines.size(), validationLines.size() + 14);
    EXPECT_EQ(lines.mid(0, validationLines.size()), validationLines);
    int row = static_cast<int>(validationLines.size());
    for (const TypeGroup& group : TypeGroups()) {
        QStringList names;
        double previousScore = -1;
        for (int i = 0; i < group.names.size(); ++i, ++row) {
            const QString& line = lines[row];
            names.append(Field(line, 0));
            EXPECT_EQ(Field(line, 1), group.typeWord) << line.toStdString();
            bool isNumber = false;
            const double score = Field(line, 2).toDouble(&isNumber);
            EXPECT_TRUE(isNumber) << line.toStdString();
            EXPECT_GE(score, previousScore) << "out of score order: " << line.toStdString();
            previousScore = score;
        }
        names.sort();
        QStringList expected = group.names;
        expected.sort();
        EXPECT_EQ(names, expected) << group.typeWord.toStdString();
    }
    for (const ProgressEvent& event : EventsOf(ProgressEvent::Kind::CandidateEnded))
        EXPECT_NE(event.detail, "Failed") << event.candidate.toStdString();
    EXPECT_EQ(form.BenchmarkAllButton->text(), "Benchmark All");
}

} // namespace
