// SPDX-License-Identifier: GPL-3.0-or-later
#include "editorrows.h"

#include "filecorrelation.h"
#include "listcorrelation.h"
#include "regularfile.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>

#include <algorithm>
#include <limits>
#include <numeric>

namespace {

int nameStart(const QString &path)
{
    return int(std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))))
        + 1;
}

qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

// The local day of a moment, as "yyyy-MM-dd". A table of many rows asks it
// twice per row, and a conversion to local time costs far more than the
// rest of a row: the offset from UTC is looked up once per quarter of an
// hour (a time zone changes its offset at most once in one; a quarter in
// which it changes is converted moment by moment) and the text once per
// day. What was looked up is forgotten after a few seconds, so a change of
// the system's time zone is soon followed.
QString dayText(double seconds)
{
    if (seconds <= 0.0)
        return QString();
    const qint64 ms = qint64(seconds * 1000.0);
    constexpr qint64 quarter = 15 * 60 * 1000;
    constexpr qint64 day = 24 * 60 * 60 * 1000;
    constexpr int unsteady = std::numeric_limits<int>::min();
    struct Cache
    {
        QHash<qint64, int> offsets; // quarter -> seconds east of UTC, or unsteady
        QHash<qint64, QString> days; // Julian day -> text
        QElapsedTimer age;
    };
    thread_local Cache cache;
    if (!cache.age.isValid() || cache.age.elapsed() > 5000 || cache.offsets.size() > 4096
        || cache.days.size() > 4096) {
        cache.offsets.clear();
        cache.days.clear();
        cache.age.start();
    }
    const qint64 q = floorDiv(ms, quarter);
    auto it = cache.offsets.constFind(q);
    if (it == cache.offsets.constEnd()) {
        const int first = QDateTime::fromMSecsSinceEpoch(q * quarter).offsetFromUtc();
        const int last = QDateTime::fromMSecsSinceEpoch(q * quarter + quarter - 1).offsetFromUtc();
        it = cache.offsets.insert(q, first == last ? first : unsteady);
    }
    QDate date;
    if (*it == unsteady)
        date = QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().date();
    else
        date = QDate::fromJulianDay(floorDiv(ms + qint64(*it) * 1000, day) + 2440588);
    const qint64 julian = date.toJulianDay();
    auto text = cache.days.constFind(julian);
    if (text == cache.days.constEnd())
        text = cache.days.insert(julian, date.toString(QStringLiteral("yyyy-MM-dd")));
    return *text;
}

QList<int> identity(int n)
{
    QList<int> out(n);
    std::iota(out.begin(), out.end(), 0);
    return out;
}

} // namespace

QString EditorRow::folder() const
{
    const int cut = nameStart(path);
    return FileCorrelation::nativePath(cut > 0 ? path.left(cut - 1) : QString());
}

QString EditorRow::typeText() const
{
    const QString name = path.mid(nameStart(path));
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    return dot >= 0 ? name.mid(dot + 1).toUpper() : QString();
}

EditorRow EditorRows::fromDisk(const QString &path)
{
    EditorRow row;
    row.path = path;
    row.diskName = path.mid(nameStart(path));
    RegularFileFacts disk;
    if (!regularFileFacts(FileCorrelation::nativePath(path), &disk)) {
        row.status = EditorRow::INT_STATUS_MISSING;
        return row;
    }
    row.size = disk.size;
    // Creation: the birth time where the file system keeps one, else the
    // status change time (as FileCorrelation::getFileTime).
    row.created = double(disk.createdMs) / 1000.0;
    row.modified = double(disk.modifiedMs) / 1000.0;
    return row;
}

int EditorRows::rowOfId(quint32 id) const
{
    return id < m_rowOfId.size() ? m_rowOfId[id] : -1;
}

QList<int> EditorRows::rowsOf(const QString &path) const
{
    QList<int> out;
    const auto it = m_idsOfPath.constFind(path);
    if (it == m_idsOfPath.constEnd())
        return out;
    out.reserve(it->size());
    for (quint32 id : *it)
        out << m_rowOfId[id];
    std::sort(out.begin(), out.end());
    return out;
}

QStringList EditorRows::paths(const QList<int> &rows, bool skipMissing) const
{
    QStringList out;
    const auto take = [&](int r) {
        if (r < 0 || r >= count())
            return;
        const EditorRow &row = at(r);
        if (!skipMissing || row.status != EditorRow::INT_STATUS_MISSING)
            out << row.path;
    };
    if (rows.isEmpty()) {
        out.reserve(count());
        for (int r = 0; r < count(); ++r)
            take(r);
    } else {
        for (int r : rows)
            take(r);
    }
    return out;
}

int EditorRows::countMissing(const QList<int> &rows) const
{
    int n = 0;
    for (int r : rows) {
        if (r >= 0 && r < count() && at(r).status == EditorRow::INT_STATUS_MISSING)
            ++n;
    }
    return n;
}

void EditorRows::rebuildPositions()
{
    std::fill(m_rowOfId.begin(), m_rowOfId.end(), -1);
    for (int r = 0; r < count(); ++r)
        m_rowOfId[m_rows[size_t(r)].id] = r;
}

quint32 EditorRows::insert(int at, std::vector<EditorRow> rows)
{
    at = std::clamp(at, 0, count());
    const quint32 first = m_nextId;
    m_rowOfId.resize(m_nextId + rows.size(), -1);
    for (EditorRow &row : rows) {
        row.id = m_nextId++;
        m_idsOfPath[row.path] << row.id;
    }
    m_rows.insert(m_rows.begin() + at, std::make_move_iterator(rows.begin()),
                  std::make_move_iterator(rows.end()));
    if (at == count() - int(rows.size())) {
        for (int r = at; r < count(); ++r)
            m_rowOfId[m_rows[size_t(r)].id] = r;
    } else {
        rebuildPositions();
    }
    return first;
}

int EditorRows::remove(QList<int> rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<char> gone(m_rows.size(), 0);
    int removed = 0;
    for (int r : std::as_const(rows)) {
        if (r < 0 || r >= count())
            continue;
        gone[size_t(r)] = 1;
        ++removed;
        const EditorRow &row = m_rows[size_t(r)];
        auto it = m_idsOfPath.find(row.path);
        if (it != m_idsOfPath.end()) {
            it->removeOne(row.id);
            if (it->isEmpty())
                m_idsOfPath.erase(it);
        }
        m_rowOfId[row.id] = -1;
    }
    if (removed == 0)
        return 0;
    size_t keep = 0;
    for (size_t r = 0; r < m_rows.size(); ++r) {
        if (gone[r])
            continue;
        if (keep != r)
            m_rows[keep] = std::move(m_rows[r]);
        m_rowOfId[m_rows[keep].id] = int(keep);
        ++keep;
    }
    m_rows.resize(keep);
    return removed;
}

void EditorRows::clear()
{
    m_rows.clear();
    m_idsOfPath.clear();
    std::fill(m_rowOfId.begin(), m_rowOfId.end(), -1);
}

void EditorRows::setOrder(const QList<quint32> &ids)
{
    std::vector<EditorRow> next;
    next.reserve(size_t(ids.size()));
    std::vector<char> taken(m_rows.size(), 0);
    for (quint32 id : ids) {
        const int r = rowOfId(id);
        if (r < 0 || taken[size_t(r)])
            continue;
        taken[size_t(r)] = 1;
        next.push_back(std::move(m_rows[size_t(r)]));
    }
    for (size_t r = 0; r < m_rows.size(); ++r) {
        if (taken[r])
            continue;
        // Taken out by the view: forget the row.
        const EditorRow &row = m_rows[r];
        auto it = m_idsOfPath.find(row.path);
        if (it != m_idsOfPath.end()) {
            it->removeOne(row.id);
            if (it->isEmpty())
                m_idsOfPath.erase(it);
        }
    }
    m_rows.swap(next);
    rebuildPositions();
}

bool EditorRows::permute(const QList<int> &order)
{
    if (order.size() != count())
        return false;
    std::vector<char> seen(m_rows.size(), 0);
    for (int r : order) {
        if (r < 0 || r >= count() || seen[size_t(r)])
            return false;
        seen[size_t(r)] = 1;
    }
    std::vector<EditorRow> next;
    next.reserve(m_rows.size());
    for (int r : order)
        next.push_back(std::move(m_rows[size_t(r)]));
    m_rows.swap(next);
    rebuildPositions();
    return true;
}

void EditorRows::refreshFromDisk(int row, const EditorRow &disk)
{
    if (row < 0 || row >= count())
        return;
    EditorRow &target = m_rows[size_t(row)];
    if (target.path != disk.path) {
        auto it = m_idsOfPath.find(target.path);
        if (it != m_idsOfPath.end()) {
            it->removeOne(target.id);
            if (it->isEmpty())
                m_idsOfPath.erase(it);
        }
        m_idsOfPath[disk.path] << target.id;
        target.path = disk.path;
    }
    target.diskName = disk.diskName;
    target.status = disk.status;
    target.size = disk.size;
    target.created = disk.created;
    target.modified = disk.modified;
    target.facts = MusicFacts();
    target.factsRead = false;
    target.factsShown = false;
}

// ---- plans ----

bool EditorRows::isValueColumn(int column)
{
    return column == Size || column == Created || column == Modified || column == Length;
}

QString EditorRows::text(const EditorRow &row, int column)
{
    const bool present = row.status != EditorRow::INT_STATUS_MISSING;
    switch (column) {
    case FileName:
        return row.diskName;
    case Folder:
        return row.folder();
    case Type:
        return row.typeText();
    case Size:
        return present ? FileCorrelation::autoFileSize(row.size) : QString();
    case Created:
        return present ? dayText(row.created) : QString();
    case Modified:
        return present ? dayText(row.modified) : QString();
    default:
        break;
    }
    if (!row.factsShown)
        return QString();
    switch (column) {
    case Title:
        return row.facts.title;
    case Artist:
        return row.facts.artist;
    case Album:
        return row.facts.album;
    case Year:
        return row.facts.year;
    case Genre:
        return row.facts.genre;
    case Bitrate:
        return row.facts.bitrate;
    default:
        return QString();
    }
}

double EditorRows::value(const EditorRow &row, int column)
{
    switch (column) {
    case Size:
        return double(row.size);
    case Created:
        return row.created;
    case Modified:
        return row.modified;
    case Length:
        return row.factsShown ? row.facts.length : 0.0;
    default:
        return 0.0;
    }
}

QList<int> EditorRows::allRowsUnlessGroup(const QList<int> &rows) const
{
    QList<int> group;
    for (int r : rows) {
        if (r >= 0 && r < count())
            group << r;
    }
    std::sort(group.begin(), group.end());
    group.erase(std::unique(group.begin(), group.end()), group.end());
    return group.size() < 2 ? identity(count()) : group;
}

QList<int> EditorRows::sortOrder(int column, bool desc, const QList<int> &rows) const
{
    const QList<int> group = allRowsUnlessGroup(rows);
    QList<int> sorted; // positions into `group` in sorted order
    if (isValueColumn(column)) {
        std::vector<double> keys;
        keys.reserve(size_t(group.size()));
        for (int r : group)
            keys.push_back(value(at(r), column));
        sorted = identity(int(group.size()));
        std::stable_sort(sorted.begin(), sorted.end(), [&keys, desc](int a, int b) {
            return desc ? keys[size_t(a)] > keys[size_t(b)] : keys[size_t(a)] < keys[size_t(b)];
        });
    } else {
        QStringList keys;
        keys.reserve(group.size());
        for (int r : group)
            keys << text(at(r), column);
        sorted = ListCorrelation::stringsSortOrder(keys, desc);
    }
    QList<int> order = identity(count());
    for (qsizetype i = 0; i < group.size(); ++i)
        order[group.at(i)] = group.at(sorted.at(i));
    return order;
}

QList<int> EditorRows::reverseOrder(const QList<int> &rows) const
{
    const QList<int> group = allRowsUnlessGroup(rows);
    QList<int> order = identity(count());
    for (qsizetype i = 0, j = group.size() - 1; i < group.size(); ++i, --j)
        order[group.at(i)] = group.at(j);
    return order;
}

QList<int> EditorRows::missingRows() const
{
    QList<int> out;
    for (int r = 0; r < count(); ++r) {
        if (at(r).status == EditorRow::INT_STATUS_MISSING)
            out << r;
    }
    return out;
}

QList<int> EditorRows::repeatedRows() const
{
    QList<int> out;
    QSet<QString> seen;
    seen.reserve(count());
    for (int r = 0; r < count(); ++r) {
        const QString &p = at(r).path;
        if (seen.contains(p))
            out << r;
        else
            seen.insert(p);
    }
    return out;
}

QList<int> EditorRows::rowsWithPathIn(const QSet<QString> &wanted) const
{
    QList<int> out;
    for (const QString &p : wanted)
        out << rowsOf(p);
    std::sort(out.begin(), out.end());
    return out;
}

QList<int> EditorRows::setFacts(const QString &path, const MusicFacts &facts, bool shown)
{
    const QList<int> rows = rowsOf(path);
    for (int r : rows) {
        EditorRow &row = m_rows[size_t(r)];
        row.facts = facts;
        row.factsRead = true;
        row.factsShown = row.factsShown || shown;
    }
    return rows;
}

const MusicFacts *EditorRows::factsOf(const QString &path) const
{
    const auto it = m_idsOfPath.constFind(path);
    if (it == m_idsOfPath.constEnd() || it->isEmpty())
        return nullptr;
    const EditorRow &row = m_rows[size_t(m_rowOfId[it->first()])];
    return row.factsRead ? &row.facts : nullptr;
}

void EditorRows::forgetFacts(const QString &path)
{
    for (int r : rowsOf(path))
        m_rows[size_t(r)].factsRead = false;
}

QList<int> EditorRows::setField(const QString &path, int field, const QString &text)
{
    const QList<int> rows = rowsOf(path);
    for (int r : rows) {
        m_rows[size_t(r)].factsShown = true;
        MusicFacts &f = m_rows[size_t(r)].facts;
        switch (field) {
        case 1:
            f.title = text;
            break;
        case 2:
            f.artist = text;
            break;
        case 3:
            f.album = text;
            break;
        case 4:
            f.year = text;
            break;
        case 5:
            f.genre = text;
            break;
        default:
            break;
        }
    }
    return rows;
}

QList<int> EditorRows::movePath(const QString &oldPath, const QString &newPath)
{
    if (oldPath == newPath)
        return rowsOf(oldPath);
    const auto it = m_idsOfPath.constFind(oldPath);
    if (it == m_idsOfPath.constEnd())
        return {};
    const QList<quint32> ids = *it;
    m_idsOfPath.remove(oldPath);
    QList<quint32> &target = m_idsOfPath[newPath];
    const QString name = newPath.mid(nameStart(newPath));
    QList<int> rows;
    for (quint32 id : ids) {
        const int r = m_rowOfId[id];
        EditorRow &row = m_rows[size_t(r)];
        row.path = newPath;
        row.diskName = name;
        target << id;
        rows << r;
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

QList<EditorRows::Rename> EditorRows::prefixPlan(bool add, int start, bool fill, int width) const
{
    if (width <= 0)
        width = int(QString::number(count()).size());
    QList<Rename> out;
    QSet<QString> seen;
    for (int r = 0; r < count(); ++r) {
        const EditorRow &row = at(r);
        if (row.status == EditorRow::INT_STATUS_MISSING || seen.contains(row.path))
            continue;
        seen.insert(row.path);
        const QString to = add
            ? FileCorrelation::addPathPrefixesNumber(row.path, r + start, width, fill)
            : FileCorrelation::removePathPrefixesNumber(row.path);
        if (to != row.path)
            out.append({ r, row.path, to });
    }
    return out;
}
