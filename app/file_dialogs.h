#pragma once

#include <QString>

#include <functional>

class QWidget;

// SaveDialog1 and OpenDialog1: one filter entry "*.dat" (stored as
// "*.dat|*.dat"), the initial file name "*.dat". Save adds ".dat" to a name
// typed without an extension (withDatExtension); a name with one is used as
// typed. An existing file is replaced without asking. An empty result means the user cancelled. The dialogs open in the
// folder last used by either of them, remembered between runs (QSettings).
enum class FileDialogKind { Save, Open };

struct FileDialogSettings {
    QString filter = QStringLiteral("*.dat|*.dat");
    QString initialFileName = QStringLiteral("*.dat");
    // The folder the dialog opens in; empty: the current folder.
    QString directory;
};

// "pump3" becomes "pump3.dat"; "pump3.txt" and "pump3.dat" stay.
QString withDatExtension(const QString &path);

QString runFileDialog(FileDialogKind kind, const FileDialogSettings &settings, QWidget *parent);

class QFileDialog;
// Sets a dialog up as runFileDialog shows it.
void configureFileDialog(QFileDialog &dialog, FileDialogKind kind, const FileDialogSettings &settings);

// Tests answer the dialogs here instead of opening them.
using FileDialogSeam = std::function<QString(FileDialogKind)>;
void setFileDialogSeam(FileDialogSeam seam);
