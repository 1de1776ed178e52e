/*
 * Reads CSV text in one pass with a small state machine. Encoding is checked first, then each
 * character either extends the current field or closes a field or record. Line numbers are counted
 * along the way, for the records and for error messages. Reading stops at the first malformed
 * place and returns the records completed before it.
 */
#include "csv_records.h"

#include <QCoreApplication>

namespace korva {

namespace {

QString trCsv(const char *text) { return QCoreApplication::translate("korva::CsvRecords", text); }

// Where the reader is: between fields, in an unquoted or a quoted field, or
// just after a quote inside a quoted field (the end of it, or the first of "").
enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted };

} // namespace

CsvReading readCsvRecords(QByteArrayView bytes)
{
    CsvReading reading;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    // Checked before decoding, because fromUtf8() would quietly put replacement characters in
    // place of bad bytes. The loop then looks for the first bad line; cutting at '\n' is sound
    // since that byte never occurs inside a multi-byte UTF-8 character.
    if (!bytes.isValidUtf8()) {
        int line = 1;
        for (qsizetype start = 0; start < bytes.size(); ++line) {
            const qsizetype end = bytes.indexOf('\n', start);
            const qsizetype stop = end < 0 ? bytes.size() : end;
            if (!bytes.sliced(start, stop - start).isValidUtf8())
                break;
            start = stop + 1;
        }
        reading.problemLine = line;
        reading.problem = trCsv("the text is not UTF-8; save the list as \"CSV UTF-8\"");
        return reading;
    }
    const QString text = QString::fromUtf8(bytes);

    State state = State::FieldStart;
    CsvRecord record{1, {}};
    QString field;
    int line = 1;
    int quoteLine = 1;
    const auto endField = [&] {
        record.fields.append(field);
        field.clear();
    };
    const auto endRecord = [&] {
        endField();
        // A lone empty field is a blank line and is left out, but "," makes two empty fields and
        // is kept.
        const bool blank = record.fields.size() == 1 && record.fields.first().isEmpty();
        if (!blank)
            reading.records.append(record);
        // The next record starts at line + 1 because callers advance line only after this.
        record = CsvRecord{line + 1, {}};
        state = State::FieldStart;
    };
    const auto refuse = [&](int at, const QString &why) {
        reading.problemLine = at;
        reading.problem = why;
        return reading;
    };

    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // CRLF is one line end; a lone CR is taken as one too.
        const bool lineEnd = c == u'\n' || c == u'\r';
        // Skips the CR of a CRLF outside quotes and lets the LF end the record, so the pair counts
        // as one line.
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n' && state != State::Quoted)
            continue;
        switch (state) {
        case State::FieldStart:
        case State::Unquoted:
            if (c == u'"') {
                if (state == State::Unquoted)
                    return refuse(line, trCsv("a double quote inside a field that does not start with one"));
                state = State::Quoted;
                // Kept for the error after the loop: an unclosed quote swallows the rest of the
                // text, and the last line would say nothing about where it began.
                quoteLine = line;
            } else if (c == u',') {
                endField();
                state = State::FieldStart;
            } else if (lineEnd) {
                endRecord();
                ++line;
            } else {
                field += c;
                state = State::Unquoted;
            }
            break;
        case State::Quoted:
            if (c == u'"') {
                state = State::QuoteInQuoted;
            } else {
                if (c == u'\n')
                    ++line;
                // Inside quotes a CRLF is kept as the line break it stands for.
                if (!(c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n'))
                    field += c;
            }
            break;
        case State::QuoteInQuoted:
            // A second quote stands for one. In "a""b" the third quote returns the state to Quoted
            // with one quote added, giving a"b as the field.
            if (c == u'"') {
                field += c;
                state = State::Quoted;
            } else if (c == u',') {
                endField();
                state = State::FieldStart;
            } else if (lineEnd) {
                endRecord();
                ++line;
            } else {
                return refuse(line, trCsv("text after the closing double quote of a field"));
            }
            break;
        }
    }
    if (state == State::Quoted)
        return refuse(quoteLine, trCsv("a double quote that opens a field is never closed"));
    // Closes a last line that has no line end. After "a," the state is FieldStart but one field is
    // held, so the record becomes "a" and an empty field; after a line end nothing is held and no
    // record is added.
    if (state != State::FieldStart || !record.fields.isEmpty())
        endRecord();
    return reading;
}

} // namespace korva
