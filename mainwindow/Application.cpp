/*
 * Starts the Qt application, reads the window's command line and loads the routines it names. The
 * reader sorts words into the tool's own options, which it keeps, and Qt's, which it passes on
 * unchanged in forQt for the QApplication built later. It needs no QApplication itself, so help,
 * version and usage errors are answered without a display. Routines are loaded last, once the
 * application exists.
 */
#include "mainwindow/Application.h"

#include <algorithm>
#include <array>

#include "candidates/CandidateRegistry.h"
#include "candidates/ShownBytes.h"
#include "mainwindow/ErrorBox.h"

namespace trunc32 {

// QApplication keeps the reference to argc and the argv pointer and may take words out, so both
// must outlive the returned object.
std::unique_ptr<QApplication> StartApplication(int& argc, char** argv, Platform platform)
{
    // Has to come before the QApplication is constructed.
    PrepareStart(platform);
    auto application = std::make_unique<QApplication>(argc, argv);
    NameApplication();
    return application;
}

namespace {

// The options QGuiApplication, QApplication and the X11 platform take out of the command line,
// with one dash or two, and how their value comes: none, as the next word, or after '='.
enum class QtValue { None, NextWord, AfterEquals, Either };
// Names are stored without dashes, as the reader strips one or two before it looks them up.
struct QtOption {
    std::string_view name;
    QtValue value;
};
// An option missing here is refused as unknown and never reaches Qt. The value column must be
// right too: it decides whether the following word is swallowed as a value or read as an option.
constexpr std::array QtOptions{
    QtOption{"platform", QtValue::NextWord}, QtOption{"platformpluginpath", QtValue::NextWord},
    QtOption{"platformtheme", QtValue::NextWord}, QtOption{"plugin", QtValue::NextWord},
    QtOption{"qwindowgeometry", QtValue::NextWord}, QtOption{"geometry", QtValue::NextWord},
    QtOption{"qwindowicon", QtValue::NextWord}, QtOption{"icon", QtValue::NextWord},
    QtOption{"qwindowtitle", QtValue::NextWord}, QtOption{"title", QtValue::NextWord},
    QtOption{"reverse", QtValue::None}, QtOption{"session", QtValue::NextWord}, QtOption{"testability", QtValue::None},
    QtOption{"qmljsdebugger", QtValue::AfterEquals}, QtOption{"style", QtValue::Either},
    QtOption{"stylesheet", QtValue::Either}, QtOption{"widgetcount", QtValue::None},
    QtOption{"display", QtValue::NextWord}, QtOption{"name", QtValue::NextWord}, QtOption{"visual", QtValue::NextWord},
    QtOption{"nograb", QtValue::None}, QtOption{"dograb", QtValue::None},
};

// Starts from a fresh answer, so nothing read before the faulty word is kept.
WindowCommandLine BadUsage(std::string message)
{
    WindowCommandLine answer;
    answer.action = WindowCommandLine::Action::BadUsage;
    answer.message = std::move(message);
    return answer;
}

} // namespace

// Goes through all the words even after a request for help, so a later mistake still wins: "-h
// --bogus" is bad usage.
WindowCommandLine ReadWindowCommandLine(const std::vector<std::string>& arguments)
{
    using Action = WindowCommandLine::Action;
    WindowCommandLine answer;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view word = arguments[i];
        if (word == "-h" || word == "--help") {
            // The first of help and version holds: "-h -V" prints the help.
            answer.action = answer.action == Action::OpenWindow ? Action::Help : answer.action;
            continue;
        }
        if (word == "-V" || word == "--version") {
            answer.action = answer.action == Action::OpenWindow ? Action::Version : answer.action;
            continue;
        }
        // Catches the empty word and a lone dash too; "--" passes, and then fails as an unknown
        // option with an empty name.
        if (word.size() < 2 || word[0] != '-')
            return BadUsage("unexpected word '" + arguments[i] + "': the window takes no file");
        std::string_view name = word.substr(word.starts_with("--") ? 2 : 1);
        // Only the first '=' splits. "--routine=double=f.so:g" gives the name "routine" and the
        // value "double=f.so:g".
        const std::size_t equals = name.find('=');
        const bool valueAttached = equals != std::string_view::npos;
        name = name.substr(0, equals);
        if (name == "routine" || name == "routine-flags" || name == "routine-cache" || name == "judge-memory") {
            // Guards the ++i below, which would otherwise run past the last word.
            if (!valueAttached && i + 1 == arguments.size())
                return BadUsage("option '" + arguments[i] + "' needs a value");
            // The next word is taken as the value even if it begins with a dash.
            std::string value = valueAttached ? std::string(word.substr(word.find('=') + 1)) : arguments[++i];
            if (value.empty() && name == "routine-cache")
                return BadUsage("option '--routine-cache' needs a folder's name, not an empty word");
            if (name == "judge-memory") {
                // An empty result marks a bad number; 0 is a value of its own and means no limit.
                answer.routines.judgeMemoryMiB = JudgeMemoryMiB(value);
                if (!answer.routines.judgeMemoryMiB)
                    return BadUsage("bad value '" + ShownName(value) + "' for --judge-memory; accepted: a whole number of MiB, 0 for no limit");
            } else if (name == "routine")
                answer.routines.requests.push_back(std::move(value));
            else if (name == "routine-flags")
                answer.routines.flags = std::move(value);
            else
                answer.routines.cache = std::move(value);
            continue;
        }
        const auto option = std::find_if(QtOptions.begin(), QtOptions.end(), [&](const QtOption& o) { return o.name == name; });
        if (option == QtOptions.end())
            return BadUsage("unknown option '" + arguments[i] + "'");
        // Passed on as written, dashes and '=' included; a value in a word of its own follows
        // below.
        answer.forQt.push_back(arguments[i]);
        const QtValue value = option->value;
        if (valueAttached && value != QtValue::AfterEquals && value != QtValue::Either)
            return BadUsage("option '-" + std::string(name) + "' takes no '='");
        if (!valueAttached && value == QtValue::AfterEquals)
            return BadUsage("option '-" + std::string(name) + "' needs '=' and a value");
        // "-style fusion" passes on two words, "-style=fusion" one. An option of kind None leaves
        // the next word to be read as an option.
        if (!valueAttached && (value == QtValue::NextWord || value == QtValue::Either)) {
            // Steps onto the value, so the message names the option as i - 1.
            if (++i == arguments.size())
                return BadUsage("option '" + arguments[i - 1] + "' needs a value");
            answer.forQt.push_back(arguments[i]);
        }
    }
    return answer;
}

void LoadWindowRoutines(const RoutineOptions& options)
{
    // Each request gets its own guarded load with a list of one, not one load for all. They share
    // the flags, cache and limits, which apply wherever they stood on the command line.
    for (const std::string& request : options.requests)
        RunGuarded([&] { LoadAllRoutines({{request}, options.flags, options.cache, options.judgeMemoryMiB, options.hangLimit}, Candidates()); });
}

// Printed to standard output for --help and to standard error after a usage error. The texts here
// are written by hand: a change to the options read above, to the 4 GiB default in JudgeLimits or
// to main's exit codes must be repeated here.
std::string WindowUsage()
{
    return "Usage: trunc32bench [options]\n"
           "Opens the window that validates and times the Trunc32 candidates.\n"
           "\n"
           "Options:\n"
           "  -h, --help       Prints this text.\n"
           "  -V, --version    Prints the version.\n"
           "  --routine type=file[:symbol][,contract=c]\n"
           "                   Adds a routine of the type (extended, double or single) to its\n"
           "                   group, as trunc32bench-batch --routine does; repeatable. Its code\n"
           "                   runs only in a judge process of its own, never in the window's.\n"
           "  --routine-flags flags\n"
           "                   The compiler's flags for routine sources (by default\n"
           "                   TRUNC32_CFLAGS).\n"
           "  --routine-cache dir\n"
           "                   Keeps compiled routines in dir and reuses them.\n"
           "  --judge-memory mib\n"
           "                   The address space a judge process may take (4096 MiB by\n"
           "                   default; 0: no limit).\n"
           "\n"
           "Qt's own options are taken too: -platform name, -platformtheme name, -style name,\n"
           "-stylesheet file, -reverse, -qwindowgeometry geometry, -qwindowtitle title,\n"
           "-qwindowicon file, -plugin name, -session name, -widgetcount, and on X11 -display\n"
           "name, -name name, -visual id, -nograb and -dograb.\n"
           "\n"
           "Exit status:\n"
           "  0  the window was closed\n"
           "  2  bad usage\n"
           "  3  the answer to --help or --version could not be written\n";
}

} // namespace trunc32
