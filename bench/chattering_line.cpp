// The tool's memory on a line that never stops talking: the real window,
// connected to a pseudo-terminal on which a writer sends bytes without pause
// (no module answers; the bytes are noise). Prints the resident memory at the
// start, after the connect and then every 10 s, and the bytes written.
//
//   bench_chattering_line [seconds]      default 60
//
// Boxes are captured, not shown.
#include "com_port.h"
#include "messages.h"
#include "tform1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")).toLocal8Bit());
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;

    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    char name[256] = {};
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name, sizeof name) != 0) {
        std::perror("pseudo-terminal");
        return 1;
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    // Raw, so that no byte is taken as a line-editing or signal character.
    termios settings{};
    const int slave = ::open(name, O_RDWR | O_NOCTTY);
    ::tcgetattr(slave, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(slave, TCSANOW, &settings);

    int boxes = 0;
    setMessageSeam([&](MessageKind, const QString &) { ++boxes; });
    // The window's port, closed until "Connect".
    korva::LineSettings line;
    line.portName = QString::fromLocal8Bit(name);
    auto port = std::make_unique<korva::ComPort>();
    port->applySettings(line);
    TForm1 form(std::move(port));
    form.show();
    std::printf("start: %ld KiB resident\n", residentKiB());
    form.findChild<QAbstractButton *>(QStringLiteral("Button_Connect"))->click();
    ::close(slave); // the tool holds the device now
    std::printf("connected: %ld KiB resident\n", residentKiB());

    // The writer: whenever the terminal takes more, it gets more.
    QByteArray noise(4096, Qt::Uninitialized);
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 131 + 7) & 0xFF);
    long long written = 0;
    QSocketNotifier writable(master, QSocketNotifier::Write);
    QObject::connect(&writable, &QSocketNotifier::activated, [&] {
        for (;;) {
            const ssize_t n = ::write(master, noise.constData(), size_t(noise.size()));
            if (n <= 0)
                break;
            written += n;
        }
    });
    // Drain what the tool writes (its commands), so that its writes never block.
    QSocketNotifier readable(master, QSocketNotifier::Read);
    QObject::connect(&readable, &QSocketNotifier::activated, [&] {
        char sink[4096];
        while (::read(master, sink, sizeof sink) > 0) {
        }
    });

    QElapsedTimer clock;
    clock.start();
    QTimer every10s;
    QObject::connect(&every10s, &QTimer::timeout, [&] {
        std::printf("%3lld s: %ld KiB resident, %lld bytes written, %d messages\n", clock.elapsed() / 1000,
                    residentKiB(), written, boxes);
        std::fflush(stdout);
    });
    every10s.start(10000);
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    app.exec();
    std::printf("after %d s: %ld KiB resident, %lld bytes written (%.1f MB/s), %d messages\n", seconds, residentKiB(),
                written, double(written) / 1e6 / seconds, boxes);
    setMessageSeam({});
    ::close(master);
    return 0;
}
