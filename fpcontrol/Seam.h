#pragma once

#include <functional>
#include <span>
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

// A table the program reads through one name (the kernels, the formats, the wide modes, the
// contract presets): its shipped rows, unless a test's override of its choice is alive.
template <class Row> using TableChoice = Seam<std::span<const Row>()>;

// The one choice of the table whose shipped rows Shipped returns.
template <class Row, std::span<const Row> (*Shipped)()> TableChoice<Row>& TableChoiceOf()
{
    static TableChoice<Row> choice(Shipped);
    return choice;
}

} // namespace trunc32
