#include "batch/ProgressLine.h"

#include <cstdlib>
#include <ostream>
#include <sys/ioctl.h>
#include <unistd.h>

namespace trunc32 {

int TerminalColumns()
{
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    if (const char* columns = std::getenv("COLUMNS"))
        if (const int number = std::atoi(columns); number > 0)
            return number;
    return 80;
}

namespace {

// The text's first characters (UTF-8 sequences, not bytes) that leave the last column free: a
// line that filled the terminal's width would wrap on some terminals, and the next redraw would
// start a line lower.
std::string CutTo(const std::string& text, int columns)
{
    int shown = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && ++shown >= columns)
            return text.substr(0, i);
    return text;
}

} // namespace

void ProgressLine::Show(const std::string& text)
{
    shown_ = text;
    if (!terminal_) {
        const auto now = clock_();
        if (lastLine_ && now - *lastLine_ < FileInterval)
            return;
        lastLine_ = now;
    }
    Write();
}

void ProgressLine::Finish()
{
    if (terminal_ && !shown_.empty())
        err_ << "\r\x1b[K" << std::flush;   // what must stay was printed on its own lines
    else if (!shown_.empty() && shown_ != written_)
        Write();
    lastLine_.reset();
    shown_.clear();
    written_.clear();
}

void ProgressLine::Write()
{
    if (terminal_) {
        // Back to the line's start, the text, the rest of the old text erased.
        err_ << '\r' << CutTo(shown_, columns_()) << "\x1b[K";
    } else {
        err_ << shown_ << '\n';
    }
    written_ = shown_;
    err_.flush();
}

} // namespace trunc32
