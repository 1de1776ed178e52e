#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <vector>

namespace korva::cli {

// Standard output and error, each line written and flushed at once.
void out(const QString &text);
void err(const QString &text);
void outBytes(const QByteArray &bytes);
// The width of the terminal on standard output; 0 when it is no terminal or
// its width is unknown.
int terminalColumns();
// line cut to fit in columns without wrapping (the last column is left free:
// some terminals wrap on writing it); as it is when columns is 0.
QString fitToColumns(const QString &line, int columns);

// Prints a run's table on standard output: the header, then the rows, the
// cells two blanks apart and padded to their column's widest cell, the last
// column unpadded; the columns named in rightAligned are aligned right.
void printTable(const QStringList &header, const std::vector<QStringList> &rows,
                std::initializer_list<qsizetype> rightAligned = {});

} // namespace korva::cli
