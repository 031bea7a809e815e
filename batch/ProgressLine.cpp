#include "batch/ProgressLine.h"

#include <ostream>

namespace trunc32 {

void ProgressLine::Show(const std::string& text)
{
    shown_ = text;
    if (!terminal_) {
        const auto now = clock_();
        if (lastLine_ && now - *lastLine_ < FileInterval)
            return;
        lastLine_ = now;
    }
    Write(false);
}

void ProgressLine::Finish()
{
    if (!shown_.empty() && (terminal_ || shown_ != written_))
        Write(true);
    lastLine_.reset();
    shown_.clear();
    written_.clear();
}

void ProgressLine::Write(bool last)
{
    if (terminal_) {
        // Back to the line's start, the text, the rest of the old text erased.
        err_ << '\r' << shown_ << "\x1b[K";
        if (last)
            err_ << '\n';
    } else {
        err_ << shown_ << '\n';
    }
    written_ = shown_;
    err_.flush();
}

} // namespace trunc32
