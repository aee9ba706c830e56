#pragma once
// Notices that the terminal of an open port has gone: the device at the far
// end of a pseudo-terminal closed it, or a USB adapter was pulled. The
// kernel then reports the line hung up for good, and Qt SerialPort, which
// reads nothing from it (end of file, no error), keeps its read notifier
// armed: the event loop wakes for it again and again, a whole processor
// core's worth, for as long as the port stays open. The port has to be
// closed, and this is what tells it to.
//
// The watch listens on a duplicate of the port's descriptor, so it never
// takes the place of Qt SerialPort's own notifier (one notifier per
// descriptor and kind). Closing that duplicate drops the process's record
// locks on the device (PortLock), so the watch stops only when the port
// closes.

#include <QString>
#include <functional>
#include <memory>

class QSocketNotifier;

class LineWatch {
public:
    // gone is called from the event loop, once per watch, with the reason
    // (the operator's words, for the debug window), while the descriptor is
    // still open.
    explicit LineWatch(std::function<void(const QString& reason)> gone);
    ~LineWatch();
    LineWatch(const LineWatch&) = delete;
    LineWatch& operator=(const LineWatch&) = delete;

    // Watches the terminal open as fd until stop(); false (and no watch)
    // when the descriptor cannot be duplicated.
    bool watch(int fd);
    void stop();

    // Why the terminal open as fd is gone, asked now without waiting; empty
    // while it is usable (data waiting included).
    static QString goneReason(int fd);

private:
    void check();

    std::function<void(const QString&)> m_gone;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
