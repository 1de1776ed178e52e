/*
 * Builds reader inputs from one seeded generator, which all the methods draw from in turn. The
 * seed and the sequence of calls therefore fix every input, and adding, dropping or reordering a
 * draw changes everything made after it. Mutated files begin as a random panel saved in the proper
 * format and then damaged, while random lines follow the layout of the file without going through
 * a panel.
 */
#include "settings_file_inputs.h"

#include "conversions.h"
#include "settings_file.h"
#include "settings_file_layout.h"
#include "single_line_text.h"

#include <algorithm>

using korva::ControlKind;
using Control = FakePanel::Control;

namespace {

// Bytes that steer the reader: line ends, the end-of-file byte, and what
// integer lines are made of.
const QByteArray kSteeringBytes("\n\r\x1A-+$xX0123456789 aF", 22);

const QList<QByteArray> kLineTokens = {
    "", "0", "1", "-1", "2", "7", "1000", "10000", "-2147483648", "2147483647", "2147483648", "$FF", "$FFFFFFFF",
    "0x7fffffff", "x123456789", " 3", "3 ", "+1", "--1", "abc", "8.0", "Test ch1", "ABCDEFGHIJK", "ABCDEFGHIJKL",
    QByteArray(300, 'Z'), QByteArray("\xB0\xFF\x80", 3), QByteArray("\x1A", 1), QByteArray("\0", 1), "\r",
};

const QList<QByteArray> kIntegerTokens = {
    "0", "1", "2", "3", "7", "-1", "-2", "1000", "10000", "2147483647", "-2147483648", "$0", "$FF", "$FFFFFFFF",
    "0x7fffffff", "x1", "X10", " 3", "+1", "-0",
};

} // namespace

QByteArray SettingsFileInputs::next(Source source, FakePanel *saved)
{
    switch (source) {
    case Source::MutatedSavedFiles: {
        const FakePanel panel = this->panel();
        if (saved)
            *saved = panel;
        return mutated(korva::settingsFileBytes(panel));
    }
    case Source::RandomBytes: return randomBytes();
    case Source::RandomLines: return randomLines();
    }
    return {};
}

// Mostly 0 to 11 characters, now and then up to 79. A character that would break the line is drawn
// again, so the length stays as chosen.
QString SettingsFileInputs::text()
{
    const int length = chance(70) ? below(12) : below(80);
    QString text;
    for (int i = 0; i < length; ++i) {
        QChar c;
        do {
            c = QChar(char16_t(chance(60) ? 0x20 + below(0x5F) : below(0x100)));
        } while (korva::isLineBreaking(c));
        text += c;
    }
    return text;
}

FakePanel SettingsFileInputs::panel()
{
    FakePanel panel;
    // In the order of the controls' names, as the inputs have always been made.
    QList<const korva::SettingsFileLine *> lines;
    for (const korva::SettingsFileLine &line : korva::settingsFileLines())
        lines << &line;
    // Controls use up the random draws in this order, so it decides which values each one gets
    // from a given seed.
    std::sort(lines.begin(), lines.end(), [](auto *a, auto *b) { return a->control < b->control; });
    for (const korva::SettingsFileLine *line : lines) {
        Control &c = panel.at(line->id);
        switch (c.kind) {
        case Control::Edit: c.text = text(); break;
        case Control::Selector: {
            // Ranges from -1, no selection, to the last item: with 3 items below(4) - 1 gives -1
            // to 2. A selector without items gets -1.
            const int index = below(int(c.items.size()) + 1) - 1;
            c.index = index;
            c.text = index >= 0 ? c.items[index] : QString();
            break;
        }
        case Control::Check: c.checked = chance(50); break;
        }
    }
    return panel;
}

char SettingsFileInputs::steeringByte()
{
    return chance(70) ? kSteeringBytes[below(int(kSteeringBytes.size()))] : char(below(256));
}

QByteArray SettingsFileInputs::mutated(QByteArray bytes)
{
    const int steps = below(6);
    // Makes 0 to 5 changes. It stops once a removal or a truncation has left nothing, because a
    // position cannot be drawn from an empty array.
    for (int s = 0; s < steps && !bytes.isEmpty(); ++s) {
        const int at = below(int(bytes.size()));
        switch (below(8)) {
        case 0: bytes[at] = char(below(256)); break;
        case 1: bytes.insert(at, steeringByte()); break;
        case 2: bytes.remove(at, 1 + below(20)); break;
        case 3: bytes.truncate(at); break;
        // Repeats up to 199 bytes of the file at another place, which can double lines or shift
        // all those after them.
        case 4: bytes.insert(at, bytes.mid(below(int(bytes.size())), below(200))); break;
        case 5: bytes.replace("\r\n", "\n"); break;
        case 6: bytes.insert(at, kLineTokens[below(int(kLineTokens.size()))] + '\n'); break;
        // What an editor saving UTF-8 may put before the first line.
        case 7: bytes.prepend("\xEF\xBB\xBF"); break;
        }
    }
    return bytes;
}

QByteArray SettingsFileInputs::randomBytes()
{
    QByteArray bytes;
    const int length = below(4000);
    for (int i = 0; i < length; ++i)
        bytes += steeringByte();
    return bytes;
}

QByteArray SettingsFileInputs::randomLines()
{
    static const QList<QByteArray> ends = {"\n", "\r\n", "\r\r\n", ""};
    const auto &layout = korva::settingsFileLines();
    QByteArray bytes;
    // Half the inputs have 100 to 139 lines, the others 0 to 139, so both long and early-ending
    // files occur.
    const int lines = chance(50) ? 100 + below(40) : below(140);
    for (int n = 0; n < lines; ++n) {
        // Lines beyond the layout have no control and are filled like text lines.
        const bool numberLine = std::size_t(n) < layout.size() && layout[std::size_t(n)].form != ControlKind::TextField;
        if (numberLine && chance(99))
            bytes += kIntegerTokens[below(int(kIntegerTokens.size()))];
        else if (!numberLine && chance(85))
            bytes += korva::textToBytes(text());
        else
            bytes += kLineTokens[below(int(kLineTokens.size()))];
        // Nearly always a normal LF or CRLF. One time in a hundred it is a doubled CR or no end at
        // all, which joins the line to the next.
        bytes += ends[chance(99) ? below(2) : 2 + below(2)];
    }
    return bytes;
}
