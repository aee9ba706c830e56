#include "qt/linewatch.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QSocketNotifier>

#include "qt/qtext.h"
#include "text/cp1251.h"

LineWatch::LineWatch(std::function<void(const QString&)> gone) : m_gone(std::move(gone)) {}

LineWatch::~LineWatch() { stop(); }

bool LineWatch::watch(int fd) {
    stop();
    m_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (m_fd < 0) return false;
    // Readable covers hang-up and error in every event dispatcher; the watch
    // also wakes when data comes, which Qt's own notifier then reads.
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { check(); });
    return true;
}

void LineWatch::stop() {
    if (m_notifier) {
        // The notifier may be the one calling (check): it goes once its
        // signal has returned.
        m_notifier->setEnabled(false);
        m_notifier.release()->deleteLater();
    }
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

QString LineWatch::goneReason(int fd) {
    // No events asked for: poll still reports the conditions that never
    // clear, and data waiting is none of them.
    pollfd line{fd, 0, 0};
    if (::poll(&line, 1, 0) <= 0) return {};
    if (line.revents & POLLNVAL) return toQString("дескриптор порта больше не действителен"_w);
    if (line.revents & POLLERR) return toQString("терминал сообщил об ошибке"_w);
    if (line.revents & POLLHUP) return toQString("терминал отключён"_w);
    return {};
}

void LineWatch::check() {
    const QString reason = goneReason(m_fd);
    if (reason.isEmpty()) return;
    // Once: the owner closes the port, which stops this watch.
    m_notifier->setEnabled(false);
    if (m_gone) m_gone(reason);
}
