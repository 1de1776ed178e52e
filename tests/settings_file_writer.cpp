// Saves the settings file of a panel at its defaults to the path given, as the
// window's Save does; exits 0 when saved, 1 with the error's message on
// standard error otherwise. The settings file suite runs it as another user.

#include "error.h"
#include "fake_panel.h"
#include "settings_file.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: settings_file_writer PATH\n";
        return 2;
    }
    try {
        korva::saveSettingsFile(FakePanel(), args[1]);
    } catch (const korva::Error &error) {
        QTextStream(stderr) << error.message() << '\n';
        return 1;
    }
    return 0;
}
