// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QThread>

#include <atomic>
#include <functional>

// Work shared out among the cores: `parts` threads each run work(part), the
// calling thread doing part 0, and run() returns when all are done. Qt's
// threads, so that it builds wherever Qt does.
namespace Parallel {
// How many parts `items` are worth: one per core, at least `perPart` items
// each, never fewer than one.
int partsFor(qsizetype items, qsizetype perPart);
void run(int parts, const std::function<void(int part)> &work);

// A thread that runs one function. join() waits for it and makes what it
// wrote visible in the form thread checkers see (Qt's own wait is outside
// their sight).
class Thread : public QThread
{
public:
    explicit Thread(std::function<void()> function)
        : m_function(std::move(function))
    {
    }

    void join()
    {
        wait();
        (void)m_done.load(std::memory_order_acquire);
    }

protected:
    void run() override
    {
        m_function();
        m_done.store(true, std::memory_order_release);
    }

private:
    std::function<void()> m_function;
    std::atomic<bool> m_done { false };
};
} // namespace Parallel
