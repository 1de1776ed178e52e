#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

namespace korva {

// One record of a comma-separated file: its fields, and the line it starts
// on (1 is the first; a quoted field may run over several lines).
struct CsvRecord
{
    int line = 0;
    QStringList fields;
};

// The records of a CSV file as spreadsheets save it (RFC 4180): fields
// separated by commas, a field in double quotes may hold commas, line breaks
// and doubled quotes ("" for one); lines end in CRLF or LF; a UTF-8 byte-order
// mark before the first line is skipped. Lines with no text at all are left
// out. On malformed text, problem is set (naming the line) and the records
// before it are returned.
struct CsvReading
{
    QList<CsvRecord> records;
    int problemLine = 0;
    QString problem; // empty when the whole text was read
};

CsvReading readCsvRecords(QByteArrayView bytes);

} // namespace korva
