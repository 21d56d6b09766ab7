/*
 * Checks that Platform::systemSerialPorts appends one entry per path listed in
 * ZORVANE_EXTRA_PORTS, whose colon-separated empty fields are skipped. Each added entry takes the
 * path as both its name and its location. The variable is cleared at the end so later tests see no
 * extra ports.
 */
#include "platform/SerialPorts.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemSerialPorts, ExtraPortsJoinTheListNamedByTheirPath)
{
    struct Case {
        const char *name;
        QByteArray env;
        QStringList expected;
    } cases[] = {
        {"unset", {}, {}},
        {"one path", "/dev/pts/7", {"/dev/pts/7"}},
        {"two paths, empty fields skipped", ":/dev/pts/7::/tmp/board:", {"/dev/pts/7", "/tmp/board"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.env.isNull())
            qunsetenv("ZORVANE_EXTRA_PORTS");
        else
            qputenv("ZORVANE_EXTRA_PORTS", c.env);
        const QList<SerialPortRef> ports = Platform::systemSerialPorts();
        // The system's own ports (if any) come first; the extra ones close the list.
        ASSERT_GE(ports.size(), c.expected.size());
        // The last expected.size() entries are taken, whatever number the system has before them;
        // in the "unset" case that is none, so nothing is compared.
        const QList<SerialPortRef> extra = ports.mid(ports.size() - c.expected.size());
        for (int i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(extra[i].name, c.expected[i]);
            EXPECT_EQ(extra[i].location, c.expected[i]);
        }
    }
    qunsetenv("ZORVANE_EXTRA_PORTS");
}

} // namespace
