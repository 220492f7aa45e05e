// SPDX-License-Identifier: GPL-3.0-or-later
#include "volumeroots.h"

#include "filecorrelation.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>

namespace {

struct State
{
    QMutex mutex;
    VolumeRoots::Provider provider;
    // Cache of the default provider only.
    QStringList cached;
    QDeadlineTimer fresh { QDeadlineTimer::Forever };
    bool hasCache = false;
};

State &state()
{
    static State s;
    return s;
}

QStringList readDefaultRoots()
{
    QFile f(QStringLiteral("/proc/self/mountinfo"));
    if (!f.open(QIODevice::ReadOnly))
        return { QStringLiteral("/") };
    // /proc files report size 0: read until the end instead of by size.
    QByteArray text;
    while (true) {
        const QByteArray chunk = f.read(65536);
        if (chunk.isEmpty())
            break;
        text += chunk;
    }
    QStringList roots = VolumeRoots::parseMountInfo(text);
    if (!roots.contains(QStringLiteral("/")))
        roots.append(QStringLiteral("/"));
    return roots;
}

} // namespace

QStringList VolumeRoots::mountPoints()
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    if (s.provider) {
        // Copy so the provider runs without our lock held: it may take its own.
        const Provider p = s.provider;
        lock.unlock();
        return p();
    }
    if (!s.hasCache || s.fresh.hasExpired()) {
        s.cached = readDefaultRoots();
        s.fresh.setRemainingTime(1000);
        s.hasCache = true;
    }
    return s.cached;
}

void VolumeRoots::setProvider(Provider provider)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    s.provider = std::move(provider);
    s.hasCache = false;
}

VolumeRoots::Snapshot::Snapshot()
{
    for (QString root : mountPoints()) {
        root.replace(QLatin1Char('\\'), QLatin1Char('/'));
        root = FileCorrelation::withoutTrailingSlashes(root);
        if (root.startsWith(QLatin1Char('/')) && root.size() > 1 && !m_rootSet.contains(root)) {
            m_rootSet.insert(root);
            m_roots.append(root);
        }
    }
    std::stable_sort(m_roots.begin(), m_roots.end(),
                     [](const QString &a, const QString &b) { return a.size() > b.size(); });
}

QString VolumeRoots::Snapshot::rootOfFolder(const QString &folder) const
{
    for (const QString &root : m_roots) {
        if (folder.startsWith(root)
            && (folder.size() == root.size() || folder.at(root.size()) == QLatin1Char('/')))
            return root;
    }
    return QStringLiteral("/");
}

QString VolumeRoots::Snapshot::rootOf(const QString &path) const
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The root of "F/name" is the path itself when it is a mount point,
    // else the root of its folder F: every other folder prefix of the path
    // is F or a folder prefix of F.
    const qsizetype cut = p.lastIndexOf(QLatin1Char('/'));
    if (cut < 0 || cut == p.size() - 1)
        return rootOfFolder(p);
    if (m_rootSet.contains(p))
        return p;
    const QString folder = p.left(cut);
    auto it = m_folders.constFind(folder);
    if (it == m_folders.constEnd())
        it = m_folders.insert(folder, rootOfFolder(folder));
    return *it;
}

QString VolumeRoots::rootOf(const QString &path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString best = QStringLiteral("/");
    const QStringList roots = mountPoints();
    for (const QString &raw : roots) {
        // The roots are looked at in place: path resolution runs on many
        // threads at once, and copies of the shared texts would make them
        // all count references on the same memory.
        QString normalized;
        QStringView root(raw);
        if (raw.contains(QLatin1Char('\\'))) {
            normalized = raw;
            normalized.replace(QLatin1Char('\\'), QLatin1Char('/'));
            root = normalized;
        }
        while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
            root.chop(1);
        if (!root.startsWith(QLatin1Char('/')) || root.size() <= best.size())
            continue;
        if (p.startsWith(root)
            && (p.size() == root.size() || p.at(root.size()) == QLatin1Char('/')))
            best = root.toString();
    }
    return best;
}

QStringList VolumeRoots::parseMountInfo(const QByteArray &text)
{
    QStringList roots;
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 5)
            continue;
        const QByteArray &field = fields.at(4);
        QByteArray raw;
        raw.reserve(field.size());
        for (qsizetype i = 0; i < field.size(); ++i) {
            const char c = field.at(i);
            if (c == '\\' && i + 3 < field.size() && field.at(i + 1) >= '0'
                && field.at(i + 1) <= '3' && field.at(i + 2) >= '0' && field.at(i + 2) <= '7'
                && field.at(i + 3) >= '0' && field.at(i + 3) <= '7') {
                raw.append(char(((field.at(i + 1) - '0') << 6) | ((field.at(i + 2) - '0') << 3)
                                | (field.at(i + 3) - '0')));
                i += 3;
            } else {
                raw.append(c);
            }
        }
        const QString root = QString::fromUtf8(raw);
        if (root.startsWith(QLatin1Char('/')) && !roots.contains(root))
            roots.append(root);
    }
    return roots;
}
