#pragma once

#include <QByteArray>

namespace trunc32 {

// A file name that SIGINT, SIGTERM or SIGHUP removes before the process ends, while the registration
// lasts: a save's temporary, which must not outlive an interrupted save. The removal and its
// handler are SignalRemoval's, shared with the loader's private folders.
class RemovedOnSignal {
public:
    explicit RemovedOnSignal(const QByteArray& name);
    ~RemovedOnSignal();
    RemovedOnSignal(const RemovedOnSignal&) = delete;
    RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;

    // The name is no longer a temporary (it has taken the file's place): a signal leaves it.
    void Release();

private:
    int slot_ = -1;
};

} // namespace trunc32
