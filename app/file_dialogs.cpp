/*
 * Asks the user for a file to save or open, or lets an installed seam answer in place of a real
 * dialog. runFileDialog fills in the remembered folder, askForFile gets a path, a Save path is
 * given its extension, and the folder of the result is remembered. A seam's answer goes through
 * the same last steps as a user's. An empty path passes through them unchanged and stores nothing.
 */
#include "file_dialogs.h"

#include "remembered_settings.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

namespace {

FileDialogSeam &dialogSeam()
{
    // Built on first use, so the seam can be set even while other files' statics are being
    // initialised.
    static FileDialogSeam instance;
    return instance;
}

// "description|pattern|description|pattern" to Qt's name filters.
QStringList nameFilters(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    // Stops before an unpaired last part, so "Data|*.dat|Other" gives only "Data (*.dat)".
    for (qsizetype k = 0; k + 1 < parts.size(); k += 2) {
        const QString &description = parts[k];
        const QString &pattern = parts[k + 1];
        filters << (description == pattern ? pattern : QStringLiteral("%1 (%2)").arg(description, pattern));
    }
    return filters;
}

} // namespace

QString withDatExtension(const QString &path)
{
    // "pump3." has an empty suffix too; its dot is reused below, which gives "pump3.dat" and not
    // "pump3..dat".
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + (path.endsWith(QLatin1Char('.')) ? QStringLiteral("dat") : QStringLiteral(".dat"));
}

void setFileDialogSeam(FileDialogSeam newSeam) { dialogSeam() = std::move(newSeam); }

void configureFileDialog(QFileDialog &dialog, FileDialogKind kind, const FileDialogSettings &settings)
{
    dialog.setAcceptMode(kind == FileDialogKind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(kind == FileDialogKind::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(nameFilters(settings.filter));
    // Qt adds no suffix of its own; runFileDialog does that afterwards, for Save only.
    dialog.setDefaultSuffix(QString());
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!settings.directory.isEmpty())
        dialog.setDirectory(settings.directory);
    dialog.selectFile(settings.initialFileName);
}

namespace {

QString askForFile(FileDialogKind kind, const FileDialogSettings &settings, QWidget *parent)
{
    if (dialogSeam())
        return dialogSeam()(kind);
    QFileDialog dialog(parent);
    configureFileDialog(dialog, kind, settings);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString runFileDialog(FileDialogKind kind, const FileDialogSettings &settings, QWidget *parent)
{
    QSettings remembered;
    // A copy, so the remembered folder never reaches the caller's settings.
    FileDialogSettings shown = settings;
    if (shown.directory.isEmpty())
        shown.directory = korva::lastFolder(remembered);
    QString path = askForFile(kind, shown, parent);
    if (kind == FileDialogKind::Save)
        path = withDatExtension(path);
    korva::rememberFolderOf(remembered, path);
    return path;
}
