#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "candidates/ActiveCandidates.h"
#include "fpcontrol/ControlWord.h"
#include "session/CommandErrors.h"
#include "session/Session.h"
#include "tests/support/KeptState.h"

namespace trunc32 {

// A session as the window starts it, with a view that keeps what the window's fields would show:
// the I field (a probe's or a kernel's result, Develop's), the Benchmark field (the last score)
// and the outcome the Error field's colour gives.
struct RecordedSession {
    RecordedSession()
    {
        session.SetView({
            [this] { ++repaints; },
            [this](const QString& text) {
                resultField = text;
                resultTexts.append(text);
            },
            [this](const QString& score) { scoreField = score; },
            [this](bool passed) { outcome = passed; },
            {},
        });
        session.Start();
    }

    Session session;
    QString resultField;
    QStringList resultTexts;        // every text the I field took
    QString scoreField;
    std::optional<bool> outcome;    // none until a single-type validation ends
    int repaints = 0;
};

// A started session for a test, the control word and the slots put back afterwards. Commands run
// as the window's guard runs them: an error they raise is kept in presented.
class SessionTest : public testing::Test {
protected:
    // Runs a command as a click would: what it raises goes to presented.
    void Run(const std::function<void()>& command)
    {
        if (const std::optional<QString> error = CommandError(command))
            presented.append(*error);
    }

    // Selects the item with this text, as a selection from code does.
    void SelectText(SelectionGroup group, const std::string& text) { SelectText(session, group, text); }
    static void SelectText(Session& target, SelectionGroup group, const std::string& text)
    {
        const int index = static_cast<int>(target.ItemTexts(group).indexOf(QString::fromStdString(text)));
        if (index < 0)
            ADD_FAILURE() << "no item " << text;
        else
            target.Select(group, index);
    }

    static std::uint16_t PrecisionField(std::uint16_t word) { return (word >> 8) & 3; }
    static std::uint16_t RoundingField(std::uint16_t word) { return (word >> 10) & 3; }

    QStringList presented;   // what the error box would have shown, in order

private:
    const KeptState kept_;

protected:
    RecordedSession recorded;
    Session& session = recorded.session;
};

} // namespace trunc32
