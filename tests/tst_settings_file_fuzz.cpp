// Many generated and mutated settings files through the reader, seeded and
// deterministic. Each input must be read without a crash, raise nothing but
// the conversion error, leave the controls exactly as a plain line-by-line
// reading of the input says, and leave them in a state that saves and opens
// again to the same bytes.

#include "conversions.h"
#include "error.h"
#include "fake_panel.h"
#include "settings_file.h"
#include "settings_file_layout.h"

#include <QRandomGenerator>
#include <QTest>

using korva::ControlKind;
using Control = FakePanel::Control;

namespace {

enum class Source { MutatedSavedFiles, RandomBytes, RandomLines };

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

struct Outcome {
    FakePanel panel;
    QString error;
};

// The expected result, by plain splitting: the input up to its first 0x1A,
// cut into lines at each LF (the piece after the last LF is no line), every CR
// dropped, line k applied to the k-th control, the first line that does not
// convert ending it all.
Outcome expectedOutcome(const QByteArray &input)
{
    Outcome outcome;
    const qsizetype end = input.indexOf('\x1A');
    QList<QByteArray> lines = (end >= 0 ? input.left(end) : input).split('\n');
    lines.removeLast();
    const auto &layout = korva::settingsFileLines();
    const qsizetype count = qMin<qsizetype>(lines.size(), qsizetype(layout.size()));
    for (qsizetype n = 0; n < count; ++n) {
        const QString value = QString::fromLatin1(QByteArray(lines[n]).replace("\r", ""));
        const korva::SettingsFileLine &line = layout[std::size_t(n)];
        try {
            switch (line.form) {
            case ControlKind::TextField: outcome.panel.setText(line.control, value); break;
            case ControlKind::Selector: outcome.panel.setItemIndex(line.control, korva::StrToInt(value)); break;
            case ControlKind::CheckBox: outcome.panel.setChecked(line.control, korva::StrToInt(value) != 0); break;
            }
        } catch (const korva::Error &error) {
            outcome.error = error.message();
            break;
        }
    }
    return outcome;
}

QString shown(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.left(400).toPercentEncoding(" ~!@#$()*+,-./:;=?[]_")) +
           (bytes.size() > 400 ? QStringLiteral("... (%1 bytes)").arg(bytes.size()) : QString());
}

class Generator
{
public:
    explicit Generator(quint32 seed) : m_random(seed) {}

    int below(int n) { return int(m_random.bounded(quint32(n))); }
    bool chance(int percent) { return below(100) < percent; }

    // A text that a settings file can carry: any Latin-1 character but the
    // line end and end-of-file bytes.
    QString text()
    {
        const int length = chance(70) ? below(12) : below(80);
        QString text;
        for (int i = 0; i < length; ++i) {
            char16_t c;
            do {
                c = char16_t(chance(60) ? 0x20 + below(0x5F) : below(0x100));
            } while (c == u'\n' || c == u'\r' || c == 0x1A);
            text += QChar(c);
        }
        return text;
    }

    FakePanel panel()
    {
        FakePanel panel;
        // In a fixed order: the hash's own order changes from run to run.
        QStringList names = panel.controls.keys();
        names.sort();
        for (const QString &name : names) {
            Control &c = panel.at(name);
            switch (c.kind) {
            case Control::Edit: c.text = text(); break;
            case Control::Selector: {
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

    char steeringByte() { return chance(70) ? kSteeringBytes[below(int(kSteeringBytes.size()))] : char(below(256)); }

    QByteArray mutated(QByteArray bytes)
    {
        const int steps = below(6);
        for (int s = 0; s < steps && !bytes.isEmpty(); ++s) {
            const int at = below(int(bytes.size()));
            switch (below(7)) {
            case 0: bytes[at] = char(below(256)); break;
            case 1: bytes.insert(at, steeringByte()); break;
            case 2: bytes.remove(at, 1 + below(20)); break;
            case 3: bytes.truncate(at); break;
            case 4: bytes.insert(at, bytes.mid(below(int(bytes.size())), below(200))); break;
            case 5: bytes.replace("\r\n", "\n"); break;
            case 6: bytes.insert(at, kLineTokens[below(int(kLineTokens.size()))] + '\n'); break;
            }
        }
        return bytes;
    }

    QByteArray randomBytes()
    {
        QByteArray bytes;
        const int length = below(4000);
        for (int i = 0; i < length; ++i)
            bytes += steeringByte();
        return bytes;
    }

    // Lines that mostly fit their controls, so that many inputs are read far.
    QByteArray randomLines()
    {
        static const QList<QByteArray> ends = {"\n", "\r\n", "\r\r\n", ""};
        const auto &layout = korva::settingsFileLines();
        QByteArray bytes;
        const int lines = chance(50) ? 100 + below(40) : below(140);
        for (int n = 0; n < lines; ++n) {
            const bool numberLine = std::size_t(n) < layout.size() && layout[std::size_t(n)].form != ControlKind::TextField;
            if (numberLine && chance(99))
                bytes += kIntegerTokens[below(int(kIntegerTokens.size()))];
            else if (!numberLine && chance(85))
                bytes += korva::textToBytes(text());
            else
                bytes += kLineTokens[below(int(kLineTokens.size()))];
            bytes += ends[chance(99) ? below(2) : 2 + below(2)];
        }
        return bytes;
    }

private:
    QRandomGenerator m_random;
};

} // namespace

class TestSettingsFileFuzz : public QObject
{
    Q_OBJECT

private slots:
    void readerStaysConsistent_data();
    void readerStaysConsistent();
};

void TestSettingsFileFuzz::readerStaysConsistent_data()
{
    QTest::addColumn<int>("sourceNumber");
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("inputs");
    // KORVA_FUZZ_FACTOR=n runs n times as many inputs (same seeds).
    const int factor = qMax(1, qEnvironmentVariableIntValue("KORVA_FUZZ_FACTOR"));
    QTest::newRow("saved files, mutated") << int(Source::MutatedSavedFiles) << 0x4B4F5256u << 2000 * factor;
    QTest::newRow("random bytes") << int(Source::RandomBytes) << 0x0A1A0D0Au << 500 * factor;
    QTest::newRow("random lines") << int(Source::RandomLines) << 0x00000125u << 1500 * factor;
}

void TestSettingsFileFuzz::readerStaysConsistent()
{
    QFETCH(int, sourceNumber);
    const auto source = Source(sourceNumber);
    QFETCH(quint32, seed);
    QFETCH(int, inputs);
    Generator generate(seed);
    int whole = 0, conversionErrors = 0, endedEarly = 0;

    for (int i = 0; i < inputs; ++i) {
        QByteArray input;
        switch (source) {
        case Source::MutatedSavedFiles: {
            const FakePanel saved = generate.panel();
            input = korva::settingsFileBytes(saved);
            // Unmutated, any such file opens to exactly the saved values.
            FakePanel opened;
            korva::applySettingsFile(opened, input);
            QCOMPARE(korva::settingsFileBytes(opened), input);
            input = generate.mutated(input);
            break;
        }
        case Source::RandomBytes: input = generate.randomBytes(); break;
        case Source::RandomLines: input = generate.randomLines(); break;
        }
        const auto where = [&] { return QStringLiteral("input %1: %2").arg(QString::number(i), shown(input)); };

        FakePanel panel;
        QString error;
        try {
            korva::applySettingsFile(panel, input);
        } catch (const korva::Error &e) {
            error = e.message();
        } catch (const std::exception &e) {
            QFAIL(qPrintable(QStringLiteral("%1 raised %2").arg(where(), QString::fromUtf8(e.what()))));
        }

        const Outcome expected = expectedOutcome(input);
        if (error != expected.error)
            QFAIL(qPrintable(QStringLiteral("%1 raised '%2', expected '%3'").arg(where(), error, expected.error)));
        for (auto it = panel.controls.cbegin(); it != panel.controls.cend(); ++it) {
            const Control &e = expected.panel.at(it.key());
            if (it->text != e.text || it->index != e.index || it->checked != e.checked || it->enabled != e.enabled
                || it->background != e.background) {
                QFAIL(qPrintable(QStringLiteral("%1: %2 is '%3' (%4, %5), expected '%6' (%7, %8)")
                                     .arg(where(), it.key(), it->text, QString::number(it->index),
                                          QString::number(it->checked), e.text, QString::number(e.index),
                                          QString::number(e.checked))));
            }
            // No line end or end-of-file byte ever reaches a text.
            if (it->text.contains(u'\n') || it->text.contains(u'\r') || it->text.contains(QChar(0x1A)))
                QFAIL(qPrintable(QStringLiteral("%1: %2 holds a line end").arg(where(), it.key())));
        }

        // Whatever the controls now hold saves and opens to the same bytes.
        const QByteArray resaved = korva::settingsFileBytes(panel);
        FakePanel reopened;
        korva::applySettingsFile(reopened, resaved);
        if (korva::settingsFileBytes(reopened) != resaved)
            QFAIL(qPrintable(QStringLiteral("%1: saved again, opens differently").arg(where())));

        if (!error.isEmpty())
            ++conversionErrors;
        else if (input.left(input.indexOf('\x1A') >= 0 ? input.indexOf('\x1A') : input.size()).count('\n') >= 125)
            ++whole;
        else
            ++endedEarly;
    }
    qInfo("%d inputs: %d read to line 125, %d ended early, %d stopped by a conversion error", inputs, whole,
          endedEarly, conversionErrors);
}

QTEST_APPLESS_MAIN(TestSettingsFileFuzz)
#include "tst_settings_file_fuzz.moc"
