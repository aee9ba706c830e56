// One owner for a device whatever name leads to it, at the lock itself: a
// pseudo-terminal under its /dev/pts name and under a symbolic link to it,
// held by the lockholder helper (the kernel's record lock never keeps out
// the process that holds it) or by a PortLock of this process. Nothing here
// sets the terminal's exclusive mode, so every asker meets the record lock;
// the Qt port's exclusive mode is tried in tests/qt.

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>

#include "childprocess.h"
#include "pseudoterminal.h"
#include "scratchdir.h"
#include "system/portlock.h"

namespace {
using Status = PortLock::Status;

// The terminal, also reached as com1 in the scratch folder.
class TwoNames {
public:
    explicit TwoNames(const ScratchDir& dir) : m_link(dir.file("com1")) {
        m_ready = !m_pty.pts().empty() && ::symlink(m_pty.pts().c_str(), m_link.c_str()) == 0;
    }

    bool ready() const { return m_ready; }
    const std::string& pts() const { return m_pty.pts(); }
    // "pts" or "link".
    const std::string& path(std::string_view name) const { return name == "pts" ? m_pty.pts() : m_link; }

private:
    PseudoTerminal m_pty;
    std::string m_link;
    bool m_ready = false;
};

// The lockholder helper asking for path, and what it said: "open" with its
// process id, or "busy" with the holder's.
class Helper {
public:
    explicit Helper(const std::string& path)
        : m_process({BRISEL_LOCKHOLDER_PATH, path}, ChildProcess::Stream::kStdout), m_said(m_process.lineContaining("")) {}

    bool open() const { return m_said.rfind("open\t", 0) == 0; }
    bool busy() const { return m_said.rfind("busy\t", 0) == 0; }
    // The helper's own id when open, the holder's when busy.
    pid_t pid() const { return static_cast<pid_t>(std::stol(m_said.substr(5))); }
    const std::string& said() const { return m_said; }

private:
    ChildProcess m_process;
    std::string m_said;
};

struct Case {
    const char* name;
    bool helperHolds;  // else a PortLock of this process
    const char* holderName;
    const char* askerName;
};

const Case kCases[] = {
    {"helper by link, asked by pts", true, "link", "pts"},
    {"helper by pts, asked by link", true, "pts", "link"},
    {"helper by link, asked by link", true, "link", "link"},
    {"this process by link, asked by pts", false, "link", "pts"},
    {"this process by pts, asked by link", false, "pts", "link"},
};
}  // namespace

// The asker is refused and told the holder's process id and program, and
// the device behind the name it gave; the kernel's lock table (or, for
// this process, its own table) says the same under either name.
TEST(PortLock, ASecondOwnerUnderAnyNameIsToldTheHolder) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        TwoNames names(dir);
        ASSERT_TRUE(names.ready());
        std::optional<Helper> helper;
        PortLock mine;
        if (c.helperHolds) {
            helper.emplace(names.path(c.holderName));
            ASSERT_TRUE(helper->open()) << helper->said();
        } else {
            ASSERT_EQ(mine.acquire(names.path(c.holderName)), Status::kTaken) << mine.error();
        }
        const pid_t holder = helper ? helper->pid() : ::getpid();
        const std::string program = helper ? "lockholder" : programOf(::getpid());

        PortLock asker;
        EXPECT_EQ(asker.acquire(names.path(c.askerName)), Status::kBusy);
        EXPECT_FALSE(asker.held());
        EXPECT_EQ(asker.holder().pid, holder);
        EXPECT_EQ(asker.holder().program, program);
        EXPECT_EQ(asker.holder().device, names.pts());
        for (const char* name : {"pts", "link"}) {
            const auto listed = PortLock::holderOf(names.path(name));
            ASSERT_TRUE(listed) << name;
            EXPECT_EQ(listed->pid, holder) << name;
        }
    }
}

// A refused second owner in this process opened the device too; closing
// that descriptor at once would drop the first owner's record lock, so
// another process must still be refused until the first one lets go.
TEST(PortLock, ARefusalInThisProcessLeavesTheLockInForce) {
    ScratchDir dir;
    TwoNames names(dir);
    ASSERT_TRUE(names.ready());
    PortLock first;
    ASSERT_EQ(first.acquire(names.path("link")), Status::kTaken) << first.error();
    {
        PortLock second;
        EXPECT_EQ(second.acquire(names.pts()), Status::kBusy);
        EXPECT_EQ(second.holder().pid, ::getpid());
    }
    {
        const Helper asker(names.pts());
        ASSERT_TRUE(asker.busy()) << asker.said();
        EXPECT_EQ(asker.pid(), ::getpid());
    }
    first.release();
    EXPECT_FALSE(first.held());
    const Helper asker(names.pts());
    EXPECT_TRUE(asker.open()) << asker.said();
}

// The kernel drops the lock with its owner, even a killed one that cleans
// up nothing: the device is free again under the other name.
TEST(PortLock, TheLockGoesWithItsOwner) {
    ScratchDir dir;
    TwoNames names(dir);
    ASSERT_TRUE(names.ready());
    std::optional<Helper> owner;
    owner.emplace(names.path("link"));
    ASSERT_TRUE(owner->open()) << owner->said();
    PortLock mine;
    ASSERT_EQ(mine.acquire(names.pts()), Status::kBusy);
    owner.reset();  // terminated and waited for
    EXPECT_EQ(mine.acquire(names.pts()), Status::kTaken) << mine.error();
    const auto listed = PortLock::holderOf(names.path("link"));
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->pid, ::getpid());
}

// A device that is not there is a plain failure, no holder.
TEST(PortLock, AMissingDeviceHasNoHolder) {
    ScratchDir dir;
    PortLock lock;
    EXPECT_EQ(lock.acquire(dir.file("none")), Status::kFailed);
    EXPECT_FALSE(lock.error().empty());
    EXPECT_FALSE(lock.held());
    EXPECT_FALSE(PortLock::holderOf(dir.file("none")).has_value());
}
