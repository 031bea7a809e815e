/*
 * Picks the folder a save starts from, trying the next place when one is unsuitable.
 * ProposedSaveFolder asks the ProgramFolder seam afresh on each call, so a replacement function
 * there takes effect at once.
 */
#include "report/SaveFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <array>

namespace trunc32 {

Seam<QString()>& ProgramFolder()
{
    static Seam<QString()> seam([] { return QCoreApplication::applicationDirPath(); });
    return seam;
}

bool IsSystemFolder(const QString& folder)
{
    static constexpr std::array<const char*, 10> systemFolders = {
        "/usr", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32", "/opt", "/etc", "/boot"};
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // The canonical path is empty for a folder that does not exist; its cleaned name is then
    // tested with links unresolved.
    const QString path = canonical.isEmpty() ? QDir::cleanPath(folder) : canonical;
    return path == QLatin1String("/") || std::any_of(systemFolders.begin(), systemFolders.end(), [&](const char* system) {
        const QLatin1String top(system);
        // The added slash makes "/usr/bin" match "/usr" but not "/usrdata".
        return path == top || path.startsWith(top + u'/');
    });
}

QString ProposedSaveFolder()
{
    const QString program = ProgramFolder().Current()();
    if (QFileInfo(program).isWritable() && !IsSystemFolder(program))
        return program;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt may name a documents folder that does not exist.
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

} // namespace trunc32
