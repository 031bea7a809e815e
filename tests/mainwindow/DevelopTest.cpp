// "Develop": the text grammar, the conversion under the masked word, and the trial in the window.

#include <QLocale>

#include <cstdio>
#include <optional>
#include <string>

#include "candidates/Catalogue.h"
#include "candidates/Invokers.h"
#include "fpcontrol/Exception.h"
#include "mainwindow/CappedText.h"
#include "report/NumberText.h"
#include "tests/support/WindowFixture.h"

using namespace trunc32;

namespace {

// The Extended nearest to 458792/7, which the X field starts with.
constexpr Extended InitialX = MakeExtended(0x400F, 0x8002DB6DB6DB6DB7);
// The Extended nearest to 1/10 (rounded up in its last bit).
constexpr Extended OneTenth = MakeExtended(0x3FFB, 0xCCCCCCCCCCCCCCCD);

// Gives the raw bits, so comparing two results is exact: zero and minus zero differ, and so do
// neighbours one bit apart. OneTenth reads "3FFB:CCCCCCCCCCCCCCCD".
std::string Hex(const Extended& x)
{
    char text[40];
    std::snprintf(text, sizeof text, "%04X:%016llX", x.signExponent, static_cast<unsigned long long>(x.significand));
    return text;
}

// Turns a refusal into nullopt, so a test can ask only whether the text converted, while the
// message is checked here for each refused text. This message has no final period; the one the
// window shows ends with one. An exception of another type is not caught and fails the test.
std::optional<Extended> Converted(std::string_view text, std::string_view separator = ".")
{
    try {
        return StrToExtended(text, separator);
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "'" + std::string(text) + "' is not a valid floating point value");
        return std::nullopt;
    }
}

struct Accepted {
    const char* text;
    Extended value;
};

TEST(TextGrammarTest, AcceptsSignDigitsOneSeparatorAndAnExponentWithBlanksAround)
{
    // Control characters count as blanks, hence the tab, line ends and \x01 around 7. Underflow is
    // accepted and keeps the sign: -1e-5000 becomes minus zero, 8000 with a zero significand.
    // 2147483648 converts although it exceeds a 32-bit integer, since that range concerns the
    // candidates, not the grammar.
    const Accepted cases[] = {
        {"5", ExtendedFromDouble(5)},
        {".5", ExtendedFromDouble(0.5)},
        {"5.", ExtendedFromDouble(5)},
        {"+5", ExtendedFromDouble(5)},
        {"-2.5", ExtendedFromDouble(-2.5)},
        {"-0", ExtendedFromDouble(-0.0)},
        {"1e3", ExtendedFromDouble(1000)},
        {"1E+3", ExtendedFromDouble(1000)},
        {"2.5e-1", ExtendedFromDouble(0.25)},
        {"0012.50", ExtendedFromDouble(12.5)},
        {"  7", ExtendedFromDouble(7)},
        {"7  ", ExtendedFromDouble(7)},
        {"\t\n 7 \r\x01", ExtendedFromDouble(7)},
        {"0.1", OneTenth},
        {"1e-5000", MakeExtended(0, 0)},
        {"-1e-5000", MakeExtended(0x8000, 0)},
        {"2147483648", ExtendedFromDouble(2147483648.0)},
    };
    for (const Accepted& c : cases) {
        const auto value = Converted(c.text);
        ASSERT_TRUE(value.has_value()) << c.text;
        EXPECT_EQ(Hex(*value), Hex(c.value)) << c.text;
    }
}

TEST(TextGrammarTest, RefusesEverythingElseWithTheTextAsTyped)
{
    // 1E5000 and 1.2e4932 are well formed but exceed the largest finite Extended, about 1.19e4932,
    // and are refused like a syntax error. The bytes C2 A0 are a no-break space, which is not
    // among the blanks. Those literals are split because a hex escape would otherwise take the
    // following 5 as one of its digits.
    for (const char* text : {"", "   ", "-", "+", ".", "-.", "1e", "1e+", "e5", "5x", "5 x", "1.2.3", "1..2", "--1",
             "+-1", "1e5.0", "1e1e1", "1,000", "1 000", "inf", "-INF", "nan", "infinity", "0x10", "0x1p3",
             "1E5000", "-1E5000", "1.2e4932", "\xC2\xA0" "5", "5\xC2\xA0"}) {
        EXPECT_FALSE(Converted(text).has_value()) << '"' << text << '"';
    }
}

TEST(TextGrammarTest, TheLargestFiniteValuesConvertAndUnderflowGivesADenormal)
{
    const auto large = Converted("1.18e4932");
    ASSERT_TRUE(large.has_value());
    // 7FFE is the highest exponent field of a finite value; 7FFF is kept for infinities and NaNs.
    EXPECT_EQ(large->signExponent, 0x7FFE);
    const auto tiny = Converted("1e-4940");
    ASSERT_TRUE(tiny.has_value());
    // The smallest normal Extended is about 3.4e-4932, so 1e-4940 must come out with a zero
    // exponent field and a significand that is not zero.
    EXPECT_EQ(tiny->signExponent, 0);
    EXPECT_NE(tiny->significand, 0u);
}

TEST(TextGrammarTest, TheSeparatorIsTheOneGivenAndNoOther)
{
    EXPECT_EQ(Hex(*Converted("2,5", ",")), Hex(ExtendedFromDouble(2.5)));
    EXPECT_EQ(Hex(*Converted(",5", ",")), Hex(ExtendedFromDouble(0.5)));
    EXPECT_FALSE(Converted("2.5", ",").has_value());
    EXPECT_FALSE(Converted("1.000,5", ",").has_value());
    EXPECT_FALSE(Converted("2,5", ".").has_value());
    EXPECT_EQ(Hex(*Converted("2\xD9\xAB" "5", "\xD9\xAB")), Hex(ExtendedFromDouble(2.5)));   // a two-byte separator
}

TEST(TextGrammarTest, ConvertsAtExtendedPrecisionToNearestWhateverIsSelectedAndPutsTheWordBack)
{
    const std::uint16_t start = Get8087CW();
    // The mask F0FF clears precision (bits 8 and 9) and rounding (bits 10 and 11), leaving the
    // exception masks alone. The values then select single precision with each of the four
    // roundings, and double precision with nearest and with truncation. 0.1 has no finite binary
    // form, so a conversion influenced by any of the reduced precisions would lose low bits of
    // OneTenth.
    for (std::uint16_t fields : {0x0000, 0x0400, 0x0800, 0x0C00, 0x0200, 0x0E00}) {
        Set8087CW(static_cast<std::uint16_t>((start & 0xF0FF) | fields));
        const std::uint16_t user = Get8087CW();
        EXPECT_EQ(Hex(StrToExtended("0.1", ".")), Hex(OneTenth)) << std::hex << user;
        EXPECT_EQ(Get8087CW(), user);
    }
    Set8087CW(start);
}

TEST(TextGrammarTest, AnOverflowFlaggedWhileMaskedDoesNotFaultOnceTheUsersWordIsBack)
{
    EXPECT_FALSE(Converted("1E5000").has_value());   // overflow unmasked in the user's word
    const Extended one = ExtendedFromDouble(1);
    // The x87 exception flags are sticky: an overflow flag left set would raise its fault at a
    // later floating point instruction once the unmasked word is loaded. Truncating a harmless 1
    // would run into it.
    EXPECT_NO_THROW(EXPECT_EQ(Invoke(Trunc32ExtendedRVN1, one), 1));
}

struct Formatted {
    Extended value;
    const char* text;
};

TEST(GeneralFormatTest, WritesFifteenSignificantDigitsInFixedOrExponentForm)
{
    // The form changes at both ends: 15 integer digits stay fixed while 16 go to an exponent and
    // are rounded (…3456 to …346), and 0.0001 stays fixed while 0.00001 becomes 1E-5. In the last
    // case, sixteen nines round at the fifteenth digit and the carry runs through to 1.
    const Formatted cases[] = {
        {InitialX, "65541.7142857143"},
        {ExtendedFromDouble(-2.5), "-2.5"},
        {ExtendedFromDouble(0), "0"},
        {ExtendedFromDouble(2147483648.0), "2147483648"},
        {ExtendedFromDouble(123456789012345.0), "123456789012345"},
        {ExtendedFromDouble(1234567890123456.0), "1.23456789012346E15"},
        {ExtendedFromDouble(1e20), "1E20"},
        {ExtendedFromDouble(0.0001), "0.0001"},
        {ExtendedFromDouble(0.00001), "1E-5"},
        {ExtendedFromDouble(1.5e-7), "1.5E-7"},
        {ExtendedFromDouble(0.9999999999999999), "1"},
    };
    for (const Formatted& c : cases)
        EXPECT_EQ(FormatGeneral15(c.value, "."), c.text) << c.text;
    EXPECT_EQ(FormatGeneral15(InitialX, ","), "65541,7142857143");
    EXPECT_EQ(FormatGeneral15(ExtendedFromDouble(1.5e-7), ","), "1,5E-7");
}

// The trial in the window, clicked as the user clicks it.
using DevelopTest = WindowTest;

TEST_F(DevelopTest, TheInitialValueGives65541UnderEverySettingWithEveryExtendedCandidate)
{
    for (int candidate = 0; candidate < form.FunctionExtendedSelectionRadioGroup->ItemCount(); ++candidate) {
        form.FunctionExtendedSelectionRadioGroup->SetItemIndex(candidate);
        for (int p = 0; p < form.Set8087PrecisionRadioGroup->ItemCount(); ++p)
            for (int r = 0; r < form.SetRoundModeRadioGroup->ItemCount(); ++r) {
                form.Set8087PrecisionRadioGroup->SetItemIndex(p);
                form.SetRoundModeRadioGroup->SetItemIndex(r);
                const std::uint16_t word = Get8087CW();
                form.IEdit->clear();
                form.DevelopButton->click();
                EXPECT_EQ(form.IEdit->text(), "65541") << candidate << "/" << p << "/" << r;
                EXPECT_EQ(Get8087CW(), word);
            }
    }
    EXPECT_TRUE(presented.isEmpty());
}

struct Trial {
    const char* text;
    const char* result;
};

TEST_F(DevelopTest, TruncatesTowardZeroAndWritesAPlainDecimalInteger)
{
    // The values next to the limits are in range only because the fraction is dropped:
    // 2147483647.9999999 would round up to 2147483648, one too many. -0.9 and -0 give a plain 0,
    // without a sign.
    const Trial trials[] = {
        {"-2.5", "-2"},
        {"2.5", "2"},
        {"0.9", "0"},
        {"-0.9", "0"},
        {"-0", "0"},
        {"2147483647", "2147483647"},
        {"2147483647.9999999", "2147483647"},
        {"-2147483648.5", "-2147483648"},
        {"  42  ", "42"},
        {"1e3", "1000"},
        {"1e-5000", "0"},
    };
    form.SetRoundModeRadioGroup->SetItemIndex(2);   // rmUp: the trial still truncates
    for (const Trial& trial : trials) {
        Develop(trial.text);
        EXPECT_EQ(form.IEdit->text(), trial.result) << trial.text;
    }
    EXPECT_TRUE(presented.isEmpty());
}

TEST_F(DevelopTest, AValueOutsideTheRangeShowsTheCandidatesErrorAndKeepsTheSelection)
{
    form.Set8087PrecisionRadioGroup->SetItemIndex(1);
    form.SetRoundModeRadioGroup->SetItemIndex(2);
    const std::uint16_t word = Get8087CW();
    // Puts a known result into I, so that a failed trial overwriting or clearing it would show.
    Develop("12");
    for (int candidate = 0; candidate < form.FunctionExtendedSelectionRadioGroup->ItemCount(); ++candidate) {
        form.FunctionExtendedSelectionRadioGroup->SetItemIndex(candidate);
        // The first two are the nearest integers outside the 32-bit range, one on each side.
        for (const char* text : {"2147483648", "-2147483649", "1e300"}) {
            presented.clear();
            Develop(text);
            EXPECT_EQ(presented, QStringList({"Invalid floating point operation."})) << text;
            EXPECT_EQ(form.IEdit->text(), "12");
            EXPECT_EQ(Get8087CW(), word);
            EXPECT_EQ(Default8087CW, word);
        }
    }
    EXPECT_EQ(form.Set8087PrecisionRadioGroup->SelectedText(), "Double");
    EXPECT_EQ(form.SetRoundModeRadioGroup->SelectedText(), "rmUp");
}

TEST_F(DevelopTest, ATextThatDoesNotConvertShowsTheConversionMessageAndKeepsTheIField)
{
    Develop("7");
    for (const char* text : {"", "12a", "1.2.3", "1e", "-", "1E5000", "inf"}) {
        presented.clear();
        Develop(text);
        EXPECT_EQ(presented, QStringList({QString("'%1' is not a valid floating point value.").arg(text)})) << text;
        EXPECT_EQ(form.IEdit->text(), "7");
    }
}

// "0.000…0001e<n>" is exactly 1 whatever its length; "7<blanks>x" is never a number.
QString LongOne(int length)
{
    // For 40000 characters: 39990 has 5 digits, so there are 39991 zeros and the exponent is
    // 39992, the decimal place of the 1. The digit count is an estimate that can be off close to a
    // power of ten; the caller's size assertion covers that.
    const int exponentDigits = static_cast<int>(QString::number(length - 10).size());
    const int zeros = length - 4 - exponentDigits;
    return "0." + QString(zeros, u'0') + "1e" + QString::number(zeros + 1);
}
QString LongInvalid(int length) { return '7' + QString(length - 2, u' ') + 'x'; }

TEST_F(DevelopTest, ConvertsTheWholeTextHoweverLongTypedOrPasted)
{
    for (int length : {40'000, 100'000}) {
        const QString one = LongOne(length);
        ASSERT_EQ(one.size(), length);
        Develop(one);
        EXPECT_EQ(form.XEdit->text(), one.left(TCappedText::Cap));
        EXPECT_EQ(form.IEdit->text(), "1") << length;

        form.IEdit->setText("untouched");
        form.XEdit->clear();
        form.XEdit->insert(LongInvalid(length));   // as a paste inserts it
        form.DevelopButton->click();
        EXPECT_EQ(form.IEdit->text(), "untouched") << length;
        ASSERT_EQ(presented.size(), 1);
        // Taking the message out leaves the list empty for the next length, which again expects
        // exactly one.
        EXPECT_EQ(presented.takeFirst(), "'" + LongInvalid(length) + "' is not a valid floating point value.");
    }
}

// The field holds the first part of a cut text; once the user edits it, Develop converts what the
// field holds ("7" and blanks, once the "x" past the cut is gone).
TEST_F(DevelopTest, AnEditAfterACutConvertsWhatTheFieldHolds)
{
    form.XEdit->clear();
    form.XEdit->insert(LongInvalid(10'000));   // as a paste inserts it
    form.DevelopButton->click();
    ASSERT_EQ(presented.size(), 1);
    EXPECT_EQ(presented.takeFirst(), "'" + LongInvalid(10'000) + "' is not a valid floating point value.");

    // Moves the cursor to the end without selecting, so the backspace removes a single blank and
    // leaves Cap - 1 characters.
    form.XEdit->end(false);
    form.XEdit->backspace();
    ASSERT_EQ(form.XEdit->text().size(), TCappedText::Cap - 1);
    form.DevelopButton->click();
    EXPECT_TRUE(presented.isEmpty()) << presented.join('\n').left(200).toStdString();
    EXPECT_EQ(form.IEdit->text(), "7");
}

// The user's locale writes and reads the separator; the grammar takes no other.
class CommaLocaleTest : public WindowTest {
protected:
    // Runs before the suite's first window is built, which matters because X gets its starting
    // text, separator included, by the time a test begins.
    static void SetUpTestSuite()
    {
        saved_ = new QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    static void TearDownTestSuite()
    {
        // The default locale belongs to the whole process; tests that expect a point would fail if
        // the German one stayed.
        QLocale::setDefault(*saved_);
        delete saved_;
    }

private:
    static inline QLocale* saved_ = nullptr;
};

TEST_F(CommaLocaleTest, XStartsWithACommaAndNoGroupSeparator)
{
    EXPECT_EQ(form.XEdit->text(), "65541,7142857143");
    form.DevelopButton->click();
    EXPECT_EQ(form.IEdit->text(), "65541");
}

TEST_F(CommaLocaleTest, ACommaIsTheSeparatorAndAPointIsRefused)
{
    Develop("-2,5");
    EXPECT_EQ(form.IEdit->text(), "-2");
    Develop(",5");
    EXPECT_EQ(form.IEdit->text(), "0");
    EXPECT_TRUE(presented.isEmpty());
    // 65.541,7 is a correctly grouped German number and is still refused, because the grammar has
    // no group separator.
    for (const char* text : {"2.5", "65.541,7", "1,2,3"}) {
        presented.clear();
        Develop(text);
        EXPECT_EQ(presented, QStringList({QString("'%1' is not a valid floating point value.").arg(text)})) << text;
    }
    // Still the result of ",5": none of the refused texts touched I.
    EXPECT_EQ(form.IEdit->text(), "0");
}

} // namespace
