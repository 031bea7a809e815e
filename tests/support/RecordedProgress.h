#pragma once

#include <QStringList>

#include <vector>

#include "report/Progress.h"
#include "session/Session.h"

namespace trunc32 {

// The progress events the session's commands report, in order; a fixture's base.
class RecordedProgress {
protected:
    explicit RecordedProgress(Session& session)
    {
        ResultSinks sinks = session.Sinks();
        sinks.progress = [this](const ProgressEvent& event) { events.push_back(event); };
        session.SetSinks(std::move(sinks));
    }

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
};

} // namespace trunc32
