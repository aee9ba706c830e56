#pragma once
// Several programmers working at once (gang programming), each port in a
// thread of its own with its own session, port and link, so that one
// port's failure, hang or unplugging neither stops nor slows the others.
// The command line's "--port A,B,..." and the window's production station
// run their ports through this one rule.
//
// The gang runs in rounds: whoever drives it (the command line's loop, the
// station's "Пуск") starts a round on some or all of the ports still in
// the gang, and each of those ports runs one round in its own thread. A
// port that leaves the gang (its port would not open, its records failed)
// runs no further round. Nothing here waits without sleeping: the ports'
// threads and the waits below sleep on one condition variable.

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <condition_variable>
#include <optional>
#include <vector>

class QThread;

// One port's work, run in that port's own thread.
class GangPort {
public:
    virtual ~GangPort() = default;
    // Before the first round: the port's session, port and link. False:
    // the port is out of the gang (it has said why itself).
    virtual bool prepare() = 0;
    // One round; false when the port is to leave the gang after it.
    virtual bool runRound(int round) = 0;
    // The rounds are over: whatever the port opened in its thread (its
    // serial port, whose notifiers belong to that thread) is closed here,
    // in the same thread.
    virtual void leave() {}
};

class PortGang {
public:
    // Called in a port's thread each time it has ended a round or left the
    // gang, after what it did is visible to the waits below; index is the
    // port's place in the gang. The gang's lock is not held.
    using Ended = std::function<void(std::size_t index)>;

    // The ports' threads start here; each prepares at once.
    explicit PortGang(std::vector<std::unique_ptr<GangPort>> ports, Ended ended = {});
    // Ends the rounds (finish) if that was not done.
    ~PortGang();
    PortGang(const PortGang&) = delete;
    PortGang& operator=(const PortGang&) = delete;

    std::size_t size() const { return m_ports.size(); }
    GangPort& port(std::size_t index) { return *m_ports[index]->work; }

    // Starts the next round on the ports given (every port when empty) that
    // are still in the gang and not in a round; returns the round's number,
    // counted from 1 over the gang's life.
    int startRound(const std::vector<std::size_t>& indexes = {});
    // Whether the port is free for a round: it ended the last one it was
    // given (or was never given one) and has prepared.
    bool idle(std::size_t index) const;
    // Whether the port has left the gang.
    bool out(std::size_t index) const;
    // Whether any port is still in the gang.
    bool anyLeft() const;
    // Sleeps until one of the ports in round that shown leaves false has
    // ended it or left the gang; that port's index, marked shown. nullopt
    // once every port of the round is shown. shown has one flag a port.
    std::optional<std::size_t> nextEnded(int round, std::vector<bool>& shown);
    // No further round: waits for the rounds under way to end and for
    // every thread to finish.
    void finish();

private:
    struct Member {
        std::unique_ptr<GangPort> work;
        std::unique_ptr<QThread> thread;
        bool prepared = false;
        int wanted = 0;   // the round it is to run next; 0: none yet
        int ended = 0;    // the last round it ended
        bool out = false;
        bool finished = false;
    };
    void body(Member& member, std::size_t index);
    bool endedRound(const Member& member, int round) const;

    std::vector<std::unique_ptr<Member>> m_ports;
    Ended m_ended;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_round = 0;
    bool m_over = false;
    bool m_joined = false;
};
