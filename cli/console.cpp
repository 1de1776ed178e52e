/*
 * Writes text and raw bytes to the standard streams, measures the terminal and lays out tables.
 * Text takes one path: out() and err() go through writeLine(), and printTable() hands its finished
 * rows to out(), so a table is flushed row by row.
 */
#include "console.h"

#include <cstdio>
#include <algorithm>
#include <sys/ioctl.h>
#include <unistd.h>

namespace korva::cli {

namespace {

void writeLine(std::FILE *stream, const QString &text)
{
    // The newline joins the same buffer, so text and line end go out in one write; text that
    // already ends in one gets no second.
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
    // A redirected stdout or a failed query gives 0, which fitToColumns() takes as "do not cut".
    if (::isatty(STDOUT_FILENO) != 1 || ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0)
        return 0;
    return size.ws_col;
}

QString fitToColumns(const QString &line, int columns)
{
    if (columns <= 0 || line.size() < columns)
        return line;
    // With 80 columns a line of 79 characters passes and one of 80 is cut to 79.
    return line.left(std::max(columns - 1, 0));
}

void printTable(const QStringList &header, const std::vector<QStringList> &rows,
                std::initializer_list<qsizetype> rightAligned)
{
    // The last column gets no width, so the header needs at least one cell and each row at least
    // as many cells as the header less one.
    std::vector<qsizetype> widths(std::size_t(header.size() - 1));
    for (std::size_t column = 0; column < widths.size(); ++column) {
        widths[column] = header.at(qsizetype(column)).size();
        for (const QStringList &row : rows)
            widths[column] = std::max(widths[column], row.at(qsizetype(column)).size());
    }
    const auto print = [&](const QStringList &row) {
        QStringList cells;
        for (std::size_t column = 0; column < widths.size(); ++column) {
            const QString &cell = row.at(qsizetype(column));
            const bool right = std::find(rightAligned.begin(), rightAligned.end(), qsizetype(column)) != rightAligned.end();
            cells += right ? cell.rightJustified(widths[column]) : cell.leftJustified(widths[column]);
        }
        cells += row.last();
        out(cells.join(QLatin1String("  ")));
    };
    print(header);
    for (const QStringList &row : rows)
        print(row);
}

} // namespace korva::cli
