#pragma once

#include <QByteArray>
#include <QString>

// Reads one input as a settings file and checks what came of it: nothing but
// the conversion error is raised, the controls hold exactly what a plain
// line-by-line reading of the input says, no text holds a line end or byte
// 0x1A, and what the controls then hold saves and opens to the same bytes.
// Returns what went wrong, or an empty string.
//
// How far the input was read goes to the counters when given.
struct SettingsFileReadCounts {
    long long whole = 0;            // read to the last line
    long long endedEarly = 0;       // the input ended before the last line
    long long conversionErrors = 0; // stopped by a line that does not convert
};
QString checkSettingsFileReading(const QByteArray &input, SettingsFileReadCounts *counts = nullptr);

// A settings file saved from a panel opens to exactly the saved values.
QString checkSavedFileReopens(const QByteArray &saved);

// Input bytes as shown in a finding: percent-encoded, cut after 400 bytes.
QString shownInput(const QByteArray &bytes);
