/*
 * Ties a removal registration to an object's lifetime, unless Release ends it sooner.
 */
#include "report/RemovedOnSignal.h"

#include <string_view>

#include "fpcontrol/SignalRemoval.h"

namespace trunc32 {

RemovedOnSignal::RemovedOnSignal(const QByteArray& name)
    : slot_(RegisterRemoval(std::string_view(name.constData(), size_t(name.size())), RemovalKind::File))
{
}

RemovedOnSignal::~RemovedOnSignal()
{
    Release();
}

void RemovedOnSignal::Release()
{
    ReleaseRemoval(slot_);
    // After an early Release, the destructor's own call then passes -1, not the old slot.
    slot_ = -1;
}

} // namespace trunc32
