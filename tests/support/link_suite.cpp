/*
 * Sets up the rig that each test of a link suite starts with.
 */
#include "link_suite.h"

#include <QTest>

void LinkSuite::init()
{
    std::unique_ptr<LineUnderTest> line = m_factory();
    // QSKIP returns from init() at once, so no rig is built.
    if (!line)
        QSKIP("this line is not available here");
    rig = std::make_unique<LinkRig>(std::move(line));
    rig->port().Open();
    prepare();
}

#include "moc_link_suite.cpp"
