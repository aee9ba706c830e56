// The gang rule of several programmers at once, with ports that only say
// what they were asked: one that never opens leaves at once, one that
// hangs holds up nobody else, and a round given to one port runs on that
// port alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "qt/portgang.h"

namespace {
// A latch the test opens; a port waiting on it hangs until then.
struct Latch {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    void release() {
        const std::lock_guard lock(mutex);
        open = true;
        opened.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex);
        opened.wait(lock, [this] { return open; });
    }
};

class ScriptedPort final : public GangPort {
public:
    ScriptedPort(bool opens, Latch* hang = nullptr) : m_opens(opens), m_hang(hang) {}
    bool prepare() override { return m_opens; }
    bool runRound(int round) override {
        if (m_hang != nullptr) m_hang->wait();
        rounds.push_back(round);
        return true;
    }
    void leave() override { left = true; }
    std::vector<int> rounds;  // read once the gang says the port ended
    std::atomic<bool> left = false;

private:
    bool m_opens;
    Latch* m_hang;
};

TEST(PortGang, AHangingPortHoldsUpNobodyAndAPortThatNeverOpenedLeaves) {
    Latch hang;
    std::vector<ScriptedPort*> ports;
    std::vector<std::unique_ptr<GangPort>> members;
    for (auto [opens, latch] : {std::pair<bool, Latch*>{true, nullptr}, {true, &hang}, {false, nullptr}, {true, nullptr}}) {
        auto port = std::make_unique<ScriptedPort>(opens, latch);
        ports.push_back(port.get());
        members.push_back(std::move(port));
    }
    PortGang gang(std::move(members));
    const int round = gang.startRound();
    std::vector<bool> shown(4, false);
    // Ports 0, 2 (out) and 3 end while port 1 still hangs.
    std::vector<std::size_t> ended;
    for (int i = 0; i < 3; ++i) ended.push_back(*gang.nextEnded(round, shown));
    std::sort(ended.begin(), ended.end());
    EXPECT_EQ(ended, (std::vector<std::size_t>{0, 2, 3}));
    EXPECT_FALSE(gang.idle(1));
    EXPECT_TRUE(gang.out(2));
    EXPECT_TRUE(ports[2]->rounds.empty());
    hang.release();
    EXPECT_EQ(gang.nextEnded(round, shown), std::optional<std::size_t>(1));
    EXPECT_EQ(gang.nextEnded(round, shown), std::nullopt);

    // A round given to one port runs there alone.
    const int alone = gang.startRound({3});
    std::vector<bool> onlyThree{true, true, true, false};
    EXPECT_EQ(gang.nextEnded(alone, onlyThree), std::optional<std::size_t>(3));
    gang.finish();
    EXPECT_EQ(ports[0]->rounds, std::vector<int>{round});
    EXPECT_EQ(ports[1]->rounds, std::vector<int>{round});
    EXPECT_EQ(ports[3]->rounds, (std::vector<int>{round, alone}));
    for (ScriptedPort* port : ports) EXPECT_TRUE(port->left);
    EXPECT_TRUE(gang.anyLeft());
}
}  // namespace
