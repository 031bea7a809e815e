#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

namespace trunc32 {

// The columns of the terminal on standard error: its window size, else COLUMNS, else 80.
int TerminalColumns();

// A long command's progress on standard error, in the form that suits where it goes: on a
// terminal one line redrawn in place, cut to the terminal's width so that it never wraps; into a
// file or a pipe a line at most every five seconds, so that a log keeps a few lines of a long run
// instead of one every half second.
class ProgressLine {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using Columns = std::function<int()>;

    ProgressLine(std::ostream& err, bool terminal, Clock clock = std::chrono::steady_clock::now, Columns columns = TerminalColumns)
        : err_(err), terminal_(terminal), clock_(std::move(clock)), columns_(std::move(columns)) {}

    // The state now; a file takes it when five seconds have passed since the last line it took.
    void Show(const std::string& text);
    // The command ended: the terminal's line is erased, a file takes the last state unless it took
    // it already. Nothing when nothing was shown.
    void Finish();

    static constexpr std::chrono::seconds FileInterval{5};

private:
    void Write();

    std::ostream& err_;
    bool terminal_;
    Clock clock_;
    Columns columns_;       // read at each redraw: the window may be resized
    std::optional<std::chrono::steady_clock::time_point> lastLine_;
    std::string shown_;     // the last state given
    std::string written_;   // the last state written
};

} // namespace trunc32
