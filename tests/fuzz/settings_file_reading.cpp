/*
 * Checks the settings-file reader against a second, deliberately simple reading of the same input.
 * Both fill a fresh FakePanel, so controls that were not reached must agree as well, and the error
 * texts and all controls are compared. What was read is then saved, opened and saved again, which
 * must give the same bytes. The first difference is returned as text that includes the input.
 */
#include "settings_file_reading.h"

#include "conversions.h"
#include "error.h"
#include "fake_panel.h"
#include "settings_file.h"
#include "settings_file_layout.h"
#include "single_line_text.h"

using korva::ControlKind;
using Control = FakePanel::Control;

namespace {

// After an error, panel still holds the values of the lines before it; error is empty when every
// line converted.
struct Outcome {
    FakePanel panel;
    QString error;
};

// The expected result, by plain splitting: the input without a leading UTF-8
// byte order mark, up to its first 0x1A, cut into lines at each LF (the piece
// after the last LF is no line), every CR dropped, line k applied to the k-th
// control, the first line that does not convert ending it all.
Outcome expectedOutcome(QByteArray input)
{
    Outcome outcome;
    if (input.startsWith("\xEF\xBB\xBF"))
        input.remove(0, 3);
    const qsizetype end = input.indexOf('\x1A');
    QList<QByteArray> lines = (end >= 0 ? input.left(end) : input).split('\n');
    // Splitting gives at least one piece, even for empty input, so there is always one to remove.
    // "a\nb" leaves only "a", and so does "a\n", whose last piece is empty.
    lines.removeLast();
    const auto &layout = korva::settingsFileLines();
    // Lines beyond the last control are ignored; with too few lines the remaining controls keep
    // their initial values.
    const qsizetype count = qMin<qsizetype>(lines.size(), qsizetype(layout.size()));
    for (qsizetype n = 0; n < count; ++n) {
        const QString value = QString::fromLatin1(QByteArray(lines[n]).replace("\r", ""));
        const korva::SettingsFileLine &line = layout[std::size_t(n)];
        try {
            switch (line.form) {
            case ControlKind::TextField: outcome.panel.setText(line.id, value); break;
            case ControlKind::Selector: outcome.panel.setItemIndex(line.id, korva::StrToInt(value)); break;
            case ControlKind::CheckBox: outcome.panel.setChecked(line.id, korva::StrToInt(value) != 0); break;
            }
        } catch (const korva::Error &error) {
            outcome.error = error.message();
            // Leaves the loop, not just the switch: no line after the failed one is applied.
            break;
        }
    }
    return outcome;
}

} // namespace

// The cut is made on the raw bytes before encoding, so the text shown can be up to three times as
// long as the 400 bytes kept.
QString shownInput(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.left(400).toPercentEncoding(" ~!@#$()*+,-./:;=?[]_")) +
           (bytes.size() > 400 ? QStringLiteral("... (%1 bytes)").arg(bytes.size()) : QString());
}

// Compares by saving the opened panel again: equal bytes mean that every value the file carries
// came back.
QString checkSavedFileReopens(const QByteArray &saved)
{
    FakePanel opened;
    korva::applySettingsFile(opened, saved);
    if (korva::settingsFileBytes(opened) != saved)
        return QStringLiteral("a saved file opens to other values: %1").arg(shownInput(saved));
    return {};
}

QString checkSettingsFileReading(const QByteArray &input, SettingsFileReadCounts *counts)
{
    const auto where = [&] { return QStringLiteral("input %1").arg(shownInput(input)); };

    FakePanel panel;
    QString error;
    try {
        korva::applySettingsFile(panel, input);
    } catch (const korva::Error &e) {
        // A conversion error is a permitted result, kept for the comparison with the expected one.
        // Any other standard exception is a finding in itself.
        error = e.message();
    } catch (const std::exception &e) {
        return QStringLiteral("%1 raised %2").arg(where(), QString::fromUtf8(e.what()));
    }

    const Outcome expected = expectedOutcome(input);
    if (error != expected.error)
        return QStringLiteral("%1 raised '%2', expected '%3'").arg(where(), error, expected.error);
    for (const korva::SettingsFileLine &line : korva::settingsFileLines()) {
        const Control *it = &panel.at(line.id);
        const Control &e = expected.panel.at(line.id);
        // The enabled state and background are compared too, though the message does not print
        // them: a finding that shows equal values on both sides points to one of those.
        if (it->text != e.text || it->index != e.index || it->checked != e.checked || it->enabled != e.enabled
            || it->background != e.background) {
            return QStringLiteral("%1: %2 is '%3' (%4, %5), expected '%6' (%7, %8)")
                .arg(where(), line.key, it->text, QString::number(it->index), QString::number(it->checked), e.text,
                     QString::number(e.index), QString::number(e.checked));
        }
        // No line end or end-of-file byte ever reaches a text.
        if (korva::lineBreakingCount(it->text) > 0)
            return QStringLiteral("%1: %2 holds a line end").arg(where(), line.key);
    }

    // Whatever the controls now hold saves and opens to the same bytes.
    QByteArray resaved;
    try {
        resaved = korva::settingsFileBytes(panel);
    } catch (const korva::Error &e) {
        return QStringLiteral("%1: what was read does not save: %2").arg(where(), e.message());
    }
    FakePanel reopened;
    korva::applySettingsFile(reopened, resaved);
    if (korva::settingsFileBytes(reopened) != resaved)
        return QStringLiteral("%1: saved again, opens differently").arg(where());

    // Reached only when all checks passed, so inputs with a finding are not counted. An error
    // takes precedence; otherwise the line feeds before the first 0x1A decide, and a last line
    // without one counts as ended early, just as expectedOutcome drops it.
    if (counts) {
        const qsizetype end = input.indexOf('\x1A');
        if (!error.isEmpty())
            ++counts->conversionErrors;
        else if (input.left(end >= 0 ? end : input.size()).count('\n') >= qsizetype(korva::kSettingsFileLineCount))
            ++counts->whole;
        else
            ++counts->endedEarly;
    }
    return {};
}
