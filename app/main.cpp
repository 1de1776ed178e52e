#include "startup.h"
#include "tform1.h"

#include <QCommandLineParser>

int main(int argc, char **argv)
{
    KorvaApplication application(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Configures a KORVA 410 vibration monitor module over a serial line."));
    parser.addHelpOption();
    const QCommandLineOption traceOption(QStringLiteral("trace"),
                                         QStringLiteral("Also append the trace of every exchange with the module "
                                                        "to <file>."),
                                         QStringLiteral("file"));
    parser.addOption(traceOption);
    parser.process(application);

    return runApplication([&] {
        auto form = std::make_unique<TForm1>();
        if (parser.isSet(traceOption))
            form->checkGroup().traceToFile(parser.value(traceOption));
        return form;
    });
}
