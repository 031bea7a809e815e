#pragma once

#include <functional>
#include <utility>

namespace trunc32 {

// A function the program calls through one name, which tests and front ends replace for a while:
// the error presenter, the progress hook, the pause, the clock. An empty function is allowed; what
// it means is the caller's to say.
template <class Signature> class Seam {
public:
    using Function = std::function<Signature>;

    explicit Seam(Function initial = {}) : current_(std::move(initial)) {}
    Seam(const Seam&) = delete;
    Seam& operator=(const Seam&) = delete;

    const Function& Current() const { return current_; }

    // Puts function in place until the override goes out of scope; then what was in force is back.
    class [[nodiscard]] Override {
    public:
        Override(Seam& seam, Function function) : seam_(seam), previous_(std::exchange(seam.current_, std::move(function))) {}
        ~Override() { seam_.current_ = std::move(previous_); }
        Override(const Override&) = delete;
        Override& operator=(const Override&) = delete;

    private:
        Seam& seam_;
        Function previous_;
    };

    Override Replace(Function function) { return Override(*this, std::move(function)); }

private:
    Function current_;
};

} // namespace trunc32
