#pragma once

#include "fake_panel.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>

// Settings-file inputs for the reader, made from a seed: saved files of random
// panels, mutated; random bytes rich in line ends and number characters; and
// random lines that mostly fit their controls, so that many are read far.
class SettingsFileInputs
{
public:
    enum class Source { MutatedSavedFiles, RandomBytes, RandomLines };

    explicit SettingsFileInputs(quint32 seed) : m_random(seed) {}

    // The next input of that source; for mutated saved files, saved holds the
    // panel whose file was mutated.
    QByteArray next(Source source, FakePanel *saved = nullptr);

    // A panel with random values: texts that a settings file can carry (any
    // Latin-1 character but a line feed, a carriage return and byte 0x1A).
    FakePanel panel();

    // One byte chosen mostly among those that steer the reader.
    char steeringByte();

private:
    int below(int n) { return int(m_random.bounded(quint32(n))); }
    bool chance(int percent) { return below(100) < percent; }
    QString text();
    QByteArray mutated(QByteArray bytes);
    QByteArray randomBytes();
    QByteArray randomLines();

    QRandomGenerator m_random;
};
