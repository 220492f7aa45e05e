// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "musicinfocache.h"

#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// One music's tags as a background reader hands them to the editor.
struct MusicInfoRecord
{
    QString path;
    MusicFacts facts;
    // The cover for the row's icon, already reduced to icon size; null when
    // the music has no picture.
    QImage picture;
};

// The hand-over queue between the readers and the GUI thread: readers only
// append, the GUI thread only takes. Shared by pointer so that a reader that
// is still finishing its current music never touches a closed editor.
class MusicInfoQueue
{
public:
    void append(MusicInfoRecord record);
    QList<MusicInfoRecord> takeAll();
    int infoCount() const;
    void clear();

    std::atomic<bool> stopping { false };

private:
    mutable QMutex m_mutex;
    QList<MusicInfoRecord> musicInfos;
};

// A reader thread for one request: waits the start delay, then reads the
// tags of each path in order into the queue, checking the stop flag between
// musics. It never looks at the table.
class readMusicInfos_threading : public QThread
{
    Q_OBJECT

public:
    // No pause between musics: the reader runs on its own thread at low
    // priority, so it cannot starve the window, and a pause would only make
    // the tags arrive later.
    static constexpr double ITEM_SLEEP = 0.0;

    readMusicInfos_threading(const QStringList &paths, std::shared_ptr<MusicInfoQueue> queue,
                             int startDelayMs, QObject *parent = nullptr);

    // The record of one music, as the reader makes it; a missing or
    // unreadable music gives empty texts, length 0 and no picture.
    static MusicInfoRecord readRecord(const QString &path, int iconSize);

protected:
    void run() override;

private:
    QStringList m_paths;
    std::shared_ptr<MusicInfoQueue> m_queue;
    int m_startDelayMs = 0;
};

// The editor's background tag reading: one reader per request (several for
// a long one), one queue and one repeating hand-over timer for them all
// (first run 3 s after the request, then every 1 s). The apply callback runs
// on the GUI thread for each record, oldest first; the before-batch callback
// before each slice of records, the repaint callback after it, the idle
// callback once every record of every request has been applied. A batch
// larger than one slice of time is applied in slices with pending events
// run in between.
class MusicInfoReader : public QObject
{
    Q_OBJECT

public:
    using ApplyFunc = std::function<void(const MusicInfoRecord &)>;

    // A request of this many paths or more is shared by several readers.
    static constexpr int INT_PATHS_PER_EXTRA_READER = 2000;
    static constexpr int INT_MAX_READERS = 4;
    // The time one slice of a batch may take on the GUI thread.
    static constexpr int INT_APPLY_SLICE_MS = 15;

    explicit MusicInfoReader(ApplyFunc apply, std::function<void()> afterBatch,
                             QObject *parent = nullptr);
    void setBeforeBatch(std::function<void()> f);
    void setIdleFunc(std::function<void()> f);
    ~MusicInfoReader() override;

    void request(const QStringList &paths);
    // Stops every reader and waits for it, stops the timer and drops the
    // records still queued. Nothing is applied afterwards.
    void stop();
    // True while a request is waiting, reading or still has records queued.
    bool isActive() const;
    bool isTimerActive() const { return m_timer.isActive(); }

    // Shorter delays for tests (milliseconds); negative values restore the
    // product's delays.
    static void setDelaysForTests(int startMs, int firstHandOverMs, int handOverMs);
    static int startDelay();
    static int firstHandOverDelay();
    static int handOverDelay();

private:
    void onTimer();
    void continuePending();
    // Applies one slice of the records taken so far; true when none is left.
    bool applyPending();
    bool anyRunning() const;

    ApplyFunc m_apply;
    std::function<void()> m_afterBatch;
    std::function<void()> m_beforeBatch;
    std::function<void()> m_idle;
    QList<MusicInfoRecord> m_pending;
    std::shared_ptr<MusicInfoQueue> m_queue;
    std::vector<std::unique_ptr<readMusicInfos_threading>> m_readers;
    QTimer m_timer;
};
