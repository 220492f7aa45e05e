// SPDX-License-Identifier: GPL-3.0-or-later
#include "musicinforeader.h"

#include "imagecorrelation.h"
#include "musicinfo.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMutexLocker>

#include <algorithm>

namespace {

// Delays of the product: the reader starts 1 s after the request, the
// first hand-over is 3 times that, then one every second.
constexpr int START_DELAY_MS = 1000;
constexpr int FIRST_HAND_OVER_MS = 3000;
constexpr int HAND_OVER_MS = 1000;

int g_startMs = -1;
int g_firstMs = -1;
int g_itemMs = -1;

} // namespace

// ---- the queue ----

void MusicInfoQueue::append(MusicInfoRecord record)
{
    QMutexLocker lock(&m_mutex);
    musicInfos.append(std::move(record));
}

QList<MusicInfoRecord> MusicInfoQueue::takeAll()
{
    QMutexLocker lock(&m_mutex);
    QList<MusicInfoRecord> out;
    out.swap(musicInfos);
    return out;
}

int MusicInfoQueue::infoCount() const
{
    QMutexLocker lock(&m_mutex);
    return int(musicInfos.size());
}

void MusicInfoQueue::clear()
{
    QMutexLocker lock(&m_mutex);
    musicInfos.clear();
}

// ---- the reader thread ----

readMusicInfos_threading::readMusicInfos_threading(const QStringList &paths,
                                                   std::shared_ptr<MusicInfoQueue> queue,
                                                   int startDelayMs, QObject *parent)
    : QThread(parent)
    , m_paths(paths)
    , m_queue(std::move(queue))
    , m_startDelayMs(startDelayMs)
{
}

MusicInfoRecord readMusicInfos_threading::readRecord(const QString &path, int iconSize)
{
    MusicInfoRecord record;
    record.path = path;
    // The stamp is taken before the tags are read: a file rewritten while
    // it is read then shows a newer stamp than the cached facts and is read
    // again when next asked for.
    const MusicInfoCache::Stamp stamp = MusicInfoCache::stampOf(path);
    musicInfo info(path);
    const MusicObject music = info.openMusic(0);
    if (!music)
        return record;
    record.facts = MusicInfoCache::factsOf(info, music);
    // The icon picture: type 1 (icon), else the first of the preference order.
    const auto picture = musicInfo::getPicture_type(info.getMusic_pictures(music), 1);
    if (picture) {
        const QImage image = musicInfo::picture_to_image(*picture);
        // Reduced here, a plain image operation, so that the queue never
        // holds full-size covers; the icon itself is made on the GUI thread.
        if (!image.isNull())
            record.picture = ImageCorrelation::image_to_QImage(image, iconSize, iconSize);
    }
    MusicInfoCache::store(path, stamp, record.facts);
    return record;
}

void readMusicInfos_threading::run()
{
    const QDeadlineTimer start(m_startDelayMs);
    while (!start.hasExpired()) {
        if (m_queue->stopping.load())
            return;
        msleep(std::min<qint64>(10, std::max<qint64>(1, start.remainingTime())));
    }
    for (const QString &path : std::as_const(m_paths)) {
        if (m_queue->stopping.load())
            return;
        m_queue->append(readRecord(path, 24));
        if (ITEM_SLEEP > 0)
            msleep(static_cast<unsigned long>(ITEM_SLEEP * 1000));
    }
}

// ---- the hand-over ----

MusicInfoReader::MusicInfoReader(ApplyFunc apply, std::function<void()> afterBatch, QObject *parent)
    : QObject(parent)
    , m_apply(std::move(apply))
    , m_afterBatch(std::move(afterBatch))
    , m_queue(std::make_shared<MusicInfoQueue>())
{
    m_timer.setSingleShot(false);
    connect(&m_timer, &QTimer::timeout, this, &MusicInfoReader::onTimer);
}

MusicInfoReader::~MusicInfoReader()
{
    stop();
}

void MusicInfoReader::setDelaysForTests(int startMs, int firstHandOverMs, int handOverMs)
{
    g_startMs = startMs;
    g_firstMs = firstHandOverMs;
    g_itemMs = handOverMs;
}

int MusicInfoReader::startDelay()
{
    return g_startMs >= 0 ? g_startMs : START_DELAY_MS;
}

int MusicInfoReader::firstHandOverDelay()
{
    return g_firstMs >= 0 ? g_firstMs : FIRST_HAND_OVER_MS;
}

int MusicInfoReader::handOverDelay()
{
    return g_itemMs >= 0 ? g_itemMs : HAND_OVER_MS;
}

void MusicInfoReader::request(const QStringList &paths)
{
    if (paths.isEmpty() || m_queue->stopping.load())
        return;
    // A long request is shared by several readers, each taking every n-th
    // path, so that a large playlist is read in a fraction of the time and
    // its tags still arrive roughly from the top of the table down.
    const int n = paths.size() >= INT_PATHS_PER_EXTRA_READER
        ? std::clamp(QThread::idealThreadCount(), 1, INT_MAX_READERS)
        : 1;
    for (int k = 0; k < n; ++k) {
        QStringList share;
        share.reserve(paths.size() / n + 1);
        for (qsizetype i = k; i < paths.size(); i += n)
            share << paths.at(i);
        auto reader = std::make_unique<readMusicInfos_threading>(share, m_queue, startDelay());
        reader->start(QThread::LowPriority);
        m_readers.push_back(std::move(reader));
    }
    if (!m_timer.isActive() && m_pending.isEmpty())
        m_timer.start(firstHandOverDelay());
}

bool MusicInfoReader::anyRunning() const
{
    for (const auto &r : m_readers) {
        if (!r->isFinished())
            return true;
    }
    return false;
}

bool MusicInfoReader::isActive() const
{
    return anyRunning() || m_queue->infoCount() > 0 || m_timer.isActive() || !m_pending.isEmpty();
}

void MusicInfoReader::setBeforeBatch(std::function<void()> f)
{
    m_beforeBatch = std::move(f);
}

void MusicInfoReader::setIdleFunc(std::function<void()> f)
{
    m_idle = std::move(f);
}

bool MusicInfoReader::applyPending()
{
    if (m_pending.isEmpty())
        return true;
    if (m_beforeBatch)
        m_beforeBatch();
    // At most one slice of time per run, so that the window stays fluid
    // while a large playlist's tags pour in; the rest follows at once after
    // pending events have run.
    QElapsedTimer clock;
    clock.start();
    qsizetype done = 0;
    while (done < m_pending.size()) {
        m_apply(m_pending.at(done));
        ++done;
        if (clock.elapsed() >= INT_APPLY_SLICE_MS)
            break;
    }
    m_pending.remove(0, done);
    if (m_afterBatch)
        m_afterBatch();
    return m_pending.isEmpty();
}

void MusicInfoReader::onTimer()
{
    // Whether a reader still runs is asked before the queue is emptied, so a
    // reader that ends in between has its last records in this batch.
    const bool running = anyRunning();
    m_pending.append(m_queue->takeAll());
    if (!applyPending()) {
        m_timer.stop();
        QTimer::singleShot(0, this, &MusicInfoReader::continuePending);
        return;
    }
    if (!running) {
        m_readers.clear();
        if (m_queue->infoCount() == 0) {
            m_timer.stop();
            if (m_idle)
                m_idle();
            return;
        }
    } else {
        // Forget the readers that are done.
        m_readers.erase(std::remove_if(m_readers.begin(), m_readers.end(),
                                       [](const auto &r) { return r->isFinished(); }),
                        m_readers.end());
    }
    m_timer.setInterval(handOverDelay());
}

void MusicInfoReader::continuePending()
{
    if (m_queue->stopping.load())
        return;
    if (!applyPending()) {
        QTimer::singleShot(0, this, &MusicInfoReader::continuePending);
        return;
    }
    // The rest of this batch is in; the timer takes over again.
    if (anyRunning() || m_queue->infoCount() > 0) {
        m_timer.start(handOverDelay());
    } else {
        m_readers.clear();
        if (m_idle)
            m_idle();
    }
}

void MusicInfoReader::stop()
{
    m_queue->stopping.store(true);
    for (const auto &r : m_readers)
        r->wait();
    m_readers.clear();
    m_timer.stop();
    m_queue->clear();
    m_pending.clear();
}
