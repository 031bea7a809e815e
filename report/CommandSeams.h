#pragma once

#include <QString>

#include <functional>

#include "candidates/InputTypes.h"

namespace trunc32 {

// What the command engines need of the front end that runs them, and nothing more: the window
// and the runner each fill these in.

// The report the commands append to, and the immediate repaint between items.
struct ReportSink {
    std::function<void(const QString& line)> append;
    std::function<void()> repaint;
};

// The candidates as the front end shows them: the "All" commands select each entry in turn.
struct CatalogueSelection {
    // How many entries the type has.
    std::function<int(InputType)> count;
    // The name of the entry selected now (empty when none is).
    std::function<QString(InputType)> selectedName;
    // The name of entry i.
    std::function<QString(InputType, int i)> entryName;
    // Selects entry i as a user's click would, which puts its routine into the slot.
    std::function<void(InputType, int i)> select;
};

} // namespace trunc32
