/*
 * Finds the port module on disk, loads it and asks its entry function for the library object.
 * loadPortLibrary tries the folders in order, gathering one reason for each that fails, and stops
 * at the first success. portLibrary keeps that success in a static pointer for later calls, or
 * raises Error with the gathered reasons.
 */
#include "port_library.h"

#include "error.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace korva {

namespace {

QString tr(const char *text) { return QCoreApplication::translate("korva::PortLibrary", text); }

} // namespace

QString installedPortModuleFolder(const QString &programFolder)
{
    return QDir::cleanPath(programFolder + QLatin1Char('/') + QStringLiteral(KORVA_PORT_MODULE_FOLDER));
}

QStringList portModuleFolders()
{
    const QString program = QCoreApplication::applicationDirPath();
    return {installedPortModuleFolder(program), program};
}

const PortLibrary *loadPortLibrary(const QStringList &folders, QString *problem)
{
    QStringList reasons;
    for (const QString &folder : folders) {
        const QString path = QDir(folder).filePath(QStringLiteral(KORVA_PORT_MODULE_FILE));
        if (!QFileInfo::exists(path)) {
            reasons << tr("%1 does not exist").arg(QDir::toNativeSeparators(path));
            continue;
        }
        // Kept loaded for the rest of the run: QLibrary does not unload on
        // destruction.
        QLibrary module(path);
        // resolve() loads the module if needed, so null means either a failed load or a missing
        // function; errorString() tells which.
        const auto entry = reinterpret_cast<PortLibraryEntry>(module.resolve(kPortLibraryEntry));
        if (!entry) {
            reasons << module.errorString();
            continue;
        }
        // The module judges the version itself; a null answer moves the search on to the next
        // folder.
        if (const PortLibrary *library = entry(kPortLibraryVersion))
            return library;
        reasons << tr("%1 was built for another version of the program").arg(QDir::toNativeSeparators(path));
    }
    if (problem)
        *problem = reasons.join(QLatin1String("; "));
    return nullptr;
}

const PortLibrary &portLibrary()
{
    static const PortLibrary *loaded = nullptr;
    // A failure is not remembered: the pointer stays null, so the next call searches the folders
    // again.
    if (!loaded) {
        QString problem;
        loaded = loadPortLibrary(portModuleFolders(), &problem);
        if (!loaded)
            throw Error(tr("The serial port support of this installation cannot be loaded (%1). "
                           "Reinstalling the program should restore it.")
                            .arg(problem));
    }
    return *loaded;
}

} // namespace korva
