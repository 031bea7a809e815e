// Develop on 10 MB of hostile text: control characters, digits, and the texts around them that
// reach the C library. The window must answer within 1 s. Per text: the conversion alone, the
// whole click in an offscreen window (the text set, the click, the error box built but not
// shown), and a plain pass over the same bytes, the yardstick that shows both are linear and
// cheap. Each figure is the median of several alternating runs. Then the field shown and
// focused: the paste, a keystroke (goal: below 50 ms) and an idle repaint, the cost of the
// cursor's blink, while it holds what the paste left.
//
//   number_text_bench [--runs N] [--megabytes N]

#include <QByteArray>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "fpcontrol/Exception.h"
#include "fpcontrol/ProcessorInfo.h"
#include "mainwindow/Application.h"
#include "mainwindow/ErrorBox.h"
#include "mainwindow/MainUnit.h"
#include "report/LocaleNumbers.h"

using namespace trunc32;

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Text {
    const char* name;
    QString text;
};

std::vector<Text> HostileTexts(std::size_t bytes)
{
    std::mt19937_64 random(21);
    std::string controls(bytes, '\0');
    for (char& c : controls)
        c = static_cast<char>(random() % 32);
    std::string mixed(bytes, '\0');
    for (char& c : mixed)
        c = "0123456789.eE+- \t\x01,"[random() % 18];
    const std::string digits(bytes, '7');
    const std::string zeros = "0." + std::string(bytes - 3, '0') + "1";
    const std::string exponent = "1e" + std::string(bytes - 2, '9');
    const std::string tinyExponent = "1e-" + std::string(bytes - 4, '0') + "1";
    std::string fraction = "0.";
    while (fraction.size() < bytes)
        fraction += static_cast<char>('0' + random() % 10);
    const std::string nearHalf = "1." + std::string(bytes / 2, '0') + "1" + std::string(bytes / 2 - 3, '0');
    const std::string blanked = std::string(bytes / 2, '\t') + "42" + std::string(bytes / 2 - 2, ' ');
    return {{"control characters", QString::fromStdString(controls)}, {"digits", QString::fromStdString(digits)},
        {"0.000...1", QString::fromStdString(zeros)},
        {"0.random digits", QString::fromStdString(fraction)}, {"1.000...1000...", QString::fromStdString(nearHalf)}, {"1e999...9", QString::fromStdString(exponent)},
        {"1e-000...1", QString::fromStdString(tinyExponent)}, {"blanks around 42", QString::fromStdString(blanked)},
        {"random number characters", QString::fromStdString(mixed)}};
}

// What a plain pass over the text costs: the yardstick of a linear conversion.
[[gnu::noinline]] std::size_t PlainPass(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '7'));
}

double Seconds(const std::function<void()>& work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One keystroke into the focused field as the user types it: press and release, then the events
// they cause and the field's paint.
void TypeKey(QLineEdit& field, Qt::Key key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&field, &press);
    QCoreApplication::sendEvent(&field, &release);
    QCoreApplication::processEvents();
    field.repaint();
}

// The field shown and focused, holding the text as a paste leaves it: the seconds of the paste,
// the median of a keystroke (typed at the end, then the cursor moved), and of a repaint with no
// keystroke, what the cursor's blink costs an idle window.
struct Keystrokes {
    double paste, key, idlePaint;
    qsizetype held;
};

Keystrokes TimeKeystrokes(TMainForm& form, const QString& text, int runs)
{
    QLineEdit& field = *form.XEdit;
    field.setFocus(Qt::MouseFocusReason);
    Keystrokes figures{};
    figures.paste = Seconds([&] {
        field.clear();
        field.insert(text);
        field.repaint();
    });
    figures.held = field.text().size();
    std::vector<double> keys, paints;
    for (int run = 0; run < runs; ++run) {
        keys.push_back(Seconds([&] { TypeKey(field, Qt::Key_7, QStringLiteral("7")); }));
        keys.push_back(Seconds([&] { TypeKey(field, Qt::Key_Left, QString()); }));
        keys.push_back(Seconds([&] { TypeKey(field, Qt::Key_Backspace, QString()); }));
        paints.push_back(Seconds([&] { field.repaint(); }));
    }
    field.clear();
    figures.key = Median(keys);
    figures.idlePaint = Median(paints);
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 5;
    std::size_t megabytes = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--megabytes") == 0)
            megabytes = static_cast<std::size_t>(std::max(1, std::atoi(argv[i + 1])));
    }
    int qtArgc = 1;
    const auto application = StartApplication(qtArgc, argv, Platform::Offscreen);
    TMainForm form;
    const auto presenter = ErrorPresenter().Replace([&form](const QString& text) { MakeErrorBox(text, &form); });
    const ProcessorInfo processor = ReadProcessorInfo().value_or(ProcessorInfo{});
    std::printf("Processor: %s (family %d, model %d)\n", processor.model.c_str(), processor.family, processor.model_number);
    std::printf("Develop's conversion of %zu MB, median of %d runs alternating with a plain pass; goal: below 1 s\n\n", megabytes, runs);
    std::printf("%-26s %10s %10s %10s %10s %8s  %s\n", "text", "convert s", "paste s", "click s", "plain s", "ratio", "outcome");
    bool allInTime = true;
    for (const Text& t : HostileTexts(megabytes * 1000 * 1000)) {
        std::vector<double> convert, paste, click, plain;
        std::string outcome;
        for (int run = 0; run < runs; ++run) {
            convert.push_back(Seconds([&] {
                try {
                    outcome = ExtendedToText(TextToExtended(t.text)).left(24).toStdString();
                } catch (const Exception& error) {
                    outcome = "error: " + error.Message().substr(error.Message().size() - 36);
                }
            }));
            // The paste is the edit's; the click is Develop's, with the grammar and the box.
            paste.push_back(Seconds([&] { form.XEdit->setText(t.text); }));
            click.push_back(Seconds([&] { form.DevelopButton->click(); }));
            form.XEdit->clear();
            volatile std::size_t sink = 0;
            plain.push_back(Seconds([&] { sink = PlainPass(t.text); }));
        }
        const double seconds = Median(click);
        allInTime = allInTime && seconds < 1;
        std::printf("%-26s %10.4f %10.4f %10.4f %10.4f %8.1f  %s\n", t.name, Median(convert), Median(paste), seconds, Median(plain),
            seconds / Median(plain), outcome.c_str());
    }
    std::printf("\nratio: the click's seconds over the plain pass's; the goal is the click's\n%s\n",
        allInTime ? "every click within 1 s" : "NOT every click within 1 s");

    // The field itself, shown and focused: what a paste of the whole text costs, then each
    // keystroke and each idle repaint while it holds what the paste left.
    form.show();
    std::printf("\nX field shown and focused, %zu MB pasted; goal: a keystroke below 50 ms\n\n", megabytes);
    std::printf("%-26s %10s %10s %10s %10s\n", "text", "paste s", "key ms", "idle ms", "held");
    bool keysInTime = true;
    for (const Text& t : HostileTexts(megabytes * 1000 * 1000)) {
        const Keystrokes figures = TimeKeystrokes(form, t.text, runs);
        keysInTime = keysInTime && figures.key < 0.05;
        std::printf("%-26s %10.4f %10.2f %10.2f %10lld\n", t.name, figures.paste, figures.key * 1000, figures.idlePaint * 1000,
            static_cast<long long>(figures.held));
    }
    std::printf("\n%s\n", keysInTime ? "every keystroke within 50 ms" : "NOT every keystroke within 50 ms");
    return allInTime && keysInTime ? 0 : 1;
}
