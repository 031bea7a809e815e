#pragma once

#include <QString>

#include "fpcontrol/Seam.h"

namespace trunc32 {

// The folder the running program lies in (QCoreApplication::applicationDirPath); a probe that
// tells where Save proposes to write stands in for an installed program with another.
Seam<QString()>& ProgramFolder();

// Whether folder is the file system's root or lies in a folder of the system's own programs,
// libraries and configuration (/usr, /bin, /sbin, /lib*, /opt, /etc, /boot), symbolic links
// resolved.
bool IsSystemFolder(const QString& folder);

// The folder a save proposes: the program's own where its user may write and it is no system
// folder (root writes anywhere, and must not be offered /usr/bin), else the documents folder,
// else the home folder.
QString ProposedSaveFolder();

} // namespace trunc32
