// A second program on a serial port, for the port-open suites:
//   port_holder hold PATH   opens PATH as the tool does, prints "open", and
//                           keeps it until its standard input closes;
//   port_holder open PATH   tries to open PATH as the tool does and prints the
//                           error message, or "opened".
#include "com_port.h"
#include "error.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 3)
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    korva::ComPort port;
    korva::LineSettings settings = port.settings();
    settings.portName = QString::fromLocal8Bit(argv[2]);
    port.applySettings(settings);
    try {
        port.Open();
    } catch (const korva::Error &error) {
        std::printf("%s\n", error.message().toLocal8Bit().constData());
        return mode == QLatin1String("open") ? 0 : 1;
    }
    std::printf(mode == QLatin1String("open") ? "opened\n" : "open\n");
    std::fflush(stdout);
    if (mode == QLatin1String("hold")) {
        char line[64];
        while (std::fgets(line, sizeof line, stdin)) {
        }
    }
    return 0;
}
