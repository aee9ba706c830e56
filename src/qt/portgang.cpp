#include "qt/portgang.h"

#include <QThread>

PortGang::PortGang(std::vector<std::unique_ptr<GangPort>> ports, Ended ended) : m_ended(std::move(ended)) {
    for (auto& work : ports) {
        auto member = std::make_unique<Member>();
        member->work = std::move(work);
        m_ports.push_back(std::move(member));
    }
    for (std::size_t i = 0; i < m_ports.size(); ++i) {
        Member& member = *m_ports[i];
        member.thread.reset(QThread::create([this, &member, i] { body(member, i); }));
        member.thread->start();
    }
}

PortGang::~PortGang() { finish(); }

void PortGang::body(Member& member, std::size_t index) {
    const bool prepared = member.work->prepare();
    {
        const std::lock_guard lock(m_mutex);
        member.prepared = true;
        member.out = !prepared;
        m_changed.notify_all();
    }
    if (!prepared && m_ended) m_ended(index);
    for (bool in = prepared; in;) {
        int round = 0;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return member.wanted > member.ended || m_over; });
            if (member.wanted <= member.ended) break;
            round = member.wanted;
        }
        in = member.work->runRound(round);
        {
            const std::lock_guard lock(m_mutex);
            member.ended = round;
            member.out = !in;
            m_changed.notify_all();
        }
        if (m_ended) m_ended(index);
    }
    member.work->leave();
    // Everything the thread did (its port closed, its last report lines)
    // happens before whoever waits in finish() reads or frees it.
    const std::lock_guard lock(m_mutex);
    member.finished = true;
    m_changed.notify_all();
}

int PortGang::startRound(const std::vector<std::size_t>& indexes) {
    const std::lock_guard lock(m_mutex);
    ++m_round;
    auto give = [this](Member& member) {
        if (!member.out && member.wanted == member.ended) member.wanted = m_round;
    };
    if (indexes.empty())
        for (auto& member : m_ports) give(*member);
    for (std::size_t index : indexes)
        if (index < m_ports.size()) give(*m_ports[index]);
    m_changed.notify_all();
    return m_round;
}

bool PortGang::idle(std::size_t index) const {
    const std::lock_guard lock(m_mutex);
    const Member& member = *m_ports.at(index);
    return member.prepared && member.wanted == member.ended;
}

bool PortGang::out(std::size_t index) const {
    const std::lock_guard lock(m_mutex);
    return m_ports.at(index)->out;
}

bool PortGang::anyLeft() const {
    const std::lock_guard lock(m_mutex);
    for (const auto& member : m_ports)
        if (!member->out) return true;
    return false;
}

bool PortGang::endedRound(const Member& member, int round) const {
    // A port never given this round (out before it) has nothing to wait for.
    return member.ended >= round || (member.prepared && member.out) || member.wanted < round;
}

std::optional<std::size_t> PortGang::nextEnded(int round, std::vector<bool>& shown) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        bool left = false;
        for (std::size_t i = 0; i < m_ports.size(); ++i) {
            if (shown[i]) continue;
            const Member& member = *m_ports[i];
            // Preparing still: it may yet take the round.
            if (!member.prepared || !endedRound(member, round)) {
                left = true;
                continue;
            }
            shown[i] = true;
            return i;
        }
        if (!left) return std::nullopt;
        m_changed.wait(lock);
    }
}

void PortGang::finish() {
    {
        const std::lock_guard lock(m_mutex);
        if (m_joined) return;
        m_over = true;
        m_changed.notify_all();
    }
    for (auto& member : m_ports) {
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return member->finished; });
        }
        member->thread->wait();
    }
    const std::lock_guard lock(m_mutex);
    m_joined = true;
}
