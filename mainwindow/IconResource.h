#pragma once

#include <QtGlobal>

// Loads the icon's resource, compiled into the window's library. Q_INIT_RESOURCE works only from
// the global namespace, so this stays outside namespace trunc32.
inline void InitIconResource()
{
    Q_INIT_RESOURCE(trunc32icon);
}
