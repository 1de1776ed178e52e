#include "console.h"

#include <cstdio>
#include <algorithm>
#include <sys/ioctl.h>
#include <unistd.h>

namespace korva::cli {

namespace {

void writeLine(std::FILE *stream, const QString &text)
{
    QByteArray bytes = text.toLocal8Bit();
    if (!bytes.endsWith('\n'))
        bytes.append('\n');
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

void out(const QString &text) { writeLine(stdout, text); }
void err(const QString &text) { writeLine(stderr, text); }

void outBytes(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

int terminalColumns()
{
    winsize size{};
    if (::isatty(STDOUT_FILENO) != 1 || ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0)
        return 0;
    return size.ws_col;
}

QString fitToColumns(const QString &line, int columns)
{
    if (columns <= 0 || line.size() < columns)
        return line;
    return line.left(std::max(columns - 1, 0));
}

} // namespace korva::cli
