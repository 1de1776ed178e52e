#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// The module's end of a pseudo-terminal, served by its own thread (at
// real-time priority where the system allows it), timestamping every byte as
// it arrives. It answers as a module does, at once:
//
//   0x23                 the factory settings image (464 bytes)
//   0x24 n + 96 bytes    Ack, then takes the channel payload
//   0x25 + 36 bytes      Ack, then takes the system payload
//   0x26 + 40 bytes      Ack, then takes the AUX payload
//
// For every set it records when the command arrived, when the first and the
// last payload byte arrived (CLOCK_MONOTONIC) and in how many reads the
// payload came.
class ModuleEnd
{
public:
    struct Exchange {
        std::uint8_t command = 0;
        std::int64_t commandNs = 0;
        std::int64_t firstNs = 0;
        std::int64_t lastNs = 0;
        int pieces = 0;
        int bytes = 0;
    };

    ModuleEnd();
    ~ModuleEnd();
    ModuleEnd(const ModuleEnd &) = delete;
    ModuleEnd &operator=(const ModuleEnd &) = delete;

    // Opens the terminal and starts serving it; false with a message on failure.
    bool start(QString *error);
    // The device the host opens.
    QString devicePath() const { return m_path; }
    // Whether the serving thread got real-time priority.
    bool realTime() const { return m_realTime; }
    // Answers (Ack and image) on or off; off, the module only listens.
    void setAnswering(bool on) { m_answering = on; }

    // The completed sets so far, and how many there are.
    std::vector<Exchange> exchanges() const;
    std::size_t exchangeCount() const;
    void clearExchanges();

    static std::int64_t nowNs();

private:
    void serve();
    void take(std::uint8_t byte, std::int64_t at, bool newRead);
    void send(const QByteArray &bytes);

    int m_master = -1;
    int m_slave = -1;
    int m_wake[2] = {-1, -1};
    QString m_path;
    bool m_realTime = false;
    std::atomic<bool> m_answering{true};
    std::thread m_thread;

    // Serving thread only.
    Exchange m_current;
    int m_needed = 0;
    QByteArray m_image;

    mutable std::mutex m_mutex;
    std::vector<Exchange> m_done;
};
