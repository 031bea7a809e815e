#pragma once

#include <QString>

#include <functional>

#include "candidates/InputTypes.h"

namespace trunc32 {

// What the command engines need of the front end that runs them, and nothing more: the window
// and the runner each fill these in.

// What a front end raises at a stop point once the user asked the command to stop: the command
// ends there, with nothing reported for what did not run.
struct CommandStopped {};

// The report the commands append to, and the immediate repaint between items. The repaint is a
// stop point, and so is stopPoint, which the commands call where they move on without a repaint;
// either may raise CommandStopped. An empty stopPoint never stops.
struct ReportSink {
    std::function<void(const QString& line)> append;
    std::function<void()> repaint;
    std::function<void()> stopPoint = {};
};

inline void StopPoint(const ReportSink& report)
{
    if (report.stopPoint)
        report.stopPoint();
}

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
