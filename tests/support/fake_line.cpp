/*
 * Adapts the fake port to the line interface: scripting goes straight to the port and is accepted
 * whatever it asks for, and the port's log is returned without its flushes.
 */
#include "fake_port.h"
#include "line_under_test.h"

#include <QTest>

namespace {

class FakeLine : public LineUnderTest
{
public:
    FakePort fake;

    korva::Port &port() override { return fake; }
    QList<PortCall> calls() const override { return withoutFlushes(fake.calls); }
    bool answer(const QByteArray &prefix, const QByteArray &reply, int delayMs) override
    {
        fake.answer(prefix, reply, delayMs);
        return true;
    }
    bool answerOnce(const QByteArray &prefix, const QByteArray &reply, int delayMs) override
    {
        fake.answerOnce(prefix, reply, delayMs);
        return true;
    }
    bool settle() override
    {
        // The count drops in the same timer callback that delivers, so at zero no reply is still
        // to come.
        return QTest::qWaitFor([this] { return fake.answersInFlight() == 0; });
    }
};

} // namespace

std::unique_ptr<LineUnderTest> makeFakeLine() { return std::make_unique<FakeLine>(); }

FakePort *fakePortOf(LineUnderTest &line)
{
    auto *fakeLine = dynamic_cast<FakeLine *>(&line);
    return fakeLine ? &fakeLine->fake : nullptr;
}
