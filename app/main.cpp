/*
 * Either prints a text and ends with an exit code, or starts the application with its main form.
 * The command line is parsed first and the display checked next, both before any application
 * object exists. The form is built inside the function handed to runApplication, from the
 * remembered settings and the chosen port.
 */
#include "command_line.h"
#include "font_config_warmup.h"
#include "on_demand_port.h"
#include "remembered_settings.h"
#include "startup.h"
#include "startup_port.h"
#include "tform1.h"

#include <QSettings>

#include <cstdio>

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int k = 0; k < argc; ++k)
        arguments << QString::fromLocal8Bit(argv[k]);

    // Help, version and command-line errors need no display.
    const CommandLine line = parseCommandLine(arguments);
    if (line.action != CommandLine::Action::Run) {
        std::fputs(line.text.toLocal8Bit().constData(), line.exitCode == 0 ? stdout : stderr);
        return line.exitCode;
    }
    const QString noDisplay = missingDisplay(arguments, [](const char *name) { return qEnvironmentVariable(name); });
    if (!noDisplay.isEmpty()) {
        std::fputs(noDisplay.toLocal8Bit().constData(), stderr);
        return 1;
    }

    // Started before the application object so that the two run side by side; declared before it,
    // so it is destroyed after it, joining the thread if wait() was never reached.
    FontConfigWarmUp fonts;
    KorvaApplication application(argc, argv);
    return runApplication([&line, &fonts] {
        const QSettings remembered;
        korva::LineSettings settings = korva::loadLineSettings(remembered);
        settings.portName = korva::startupPort(line.port, qEnvironmentVariable("KORVA410_PORT"), remembered);
        // The port module is loaded when the port is first opened.
        auto port = std::make_unique<korva::OnDemandPort>();
        port->applySettings(settings); // closed: only taken
        fonts.wait(); // before the window's first text
        auto form = std::make_unique<TForm1>(std::move(port));
        if (!line.traceFile.isEmpty())
            form->checkGroup().traceToFile(line.traceFile);
        return form;
    });
}
