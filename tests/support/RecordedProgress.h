#pragma once

#include <QStringList>

#include <vector>

#include "report/Progress.h"

namespace trunc32 {

// The progress events the commands report while it lives, in order; a fixture's base.
class RecordedProgress {
protected:
    // The checks the commands reached, in order.
    QStringList ChecksReached() const
    {
        QStringList checks;
        for (const ProgressEvent& event : events)
            if (event.kind == ProgressEvent::Kind::CheckReached)
                checks.append(event.detail);
        return checks;
    }

    std::vector<ProgressEvent> EventsOf(ProgressEvent::Kind kind) const
    {
        std::vector<ProgressEvent> selected;
        for (const ProgressEvent& event : events)
            if (event.kind == kind)
                selected.push_back(event);
        return selected;
    }

    std::vector<ProgressEvent> events;

private:
    const Seam<void(const ProgressEvent&)>::Override hook_ =
        ProgressHook().Replace([this](const ProgressEvent& event) { events.push_back(event); });
};

} // namespace trunc32
