#pragma once

#include "link_rig.h"

#include <QObject>

#include <span>

// Base of the suites that run on a line under test: before every test a new
// rig on a new line from the factory, its port open, then prepare(); the test
// skips when the factory has no line here.
class LinkSuite : public QObject
{
    Q_OBJECT
public:
    explicit LinkSuite(LineFactory factory) : m_factory(std::move(factory)) {}

protected:
    // Per-test set-up of a suite, after the port is open (may skip).
    virtual void prepare() {}

    std::unique_ptr<LinkRig> rig;

private Q_SLOTS:
    void init();
    void cleanup() { rig.reset(); }

private:
    LineFactory m_factory;
};

inline QByteArray bytesOf(std::span<const quint8> bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}
