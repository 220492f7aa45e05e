// SPDX-License-Identifier: GPL-3.0-or-later
#include "matchcorrelation.h"

#include "filecorrelation.h"
#include "musicinfocache.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace {

QRegularExpression makeExpression(const QString &keyword, bool ignoreCase)
{
    return QRegularExpression(keyword,
                              ignoreCase ? QRegularExpression::CaseInsensitiveOption
                                         : QRegularExpression::NoPatternOption);
}

bool searchIn(const QRegularExpression &re, const QString &text)
{
    return re.isValid() && re.match(text).hasMatch();
}

// The name of a path without folder and without extension, and its
// extension as written (without the dot).
QString baseName(const QString &path)
{
    return FileCorrelation::getFileName(path);
}

QString extensionOf(const QString &path)
{
    const int slash
        = int(std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))));
    const int dot = int(path.lastIndexOf(QLatin1Char('.')));
    return dot > slash ? path.mid(dot + 1) : QString();
}

bool compare(double value, int how, double limit)
{
    return how == MusicMatchCriteria::Less ? value < limit : value > limit;
}

// One run's matching: the user's expressions compiled once, the extension
// expressions once per distinct extension.
class Matcher
{
public:
    explicit Matcher(const MusicMatchCriteria &c)
        : m_c(c)
    {
        const QString inputs[] = { c.filename, c.title, c.artist, c.album, c.genre, c.year };
        for (int i = 0; i < 6; ++i)
            m_inputs[i] = makeExpression(inputs[i], c.ignoreCase);
        m_entries = c.extensions.split(QLatin1Char(','));
        m_yearLimit = c.year.trimmed().toLongLong();
    }

    bool passes(const QString &music, int criterion)
    {
        using C = MusicMatchCriteria;
        switch (criterion) {
        case C::Path:
            return MatchCorrelation::folderOf(music) == m_c.folder;
        case C::Extension:
            return extensionPasses(extensionOf(music));
        case C::Filename:
            return text(C::Filename, baseName(music));
        case C::Title:
            return text(C::Title, facts(music).title);
        case C::Artist:
            return text(C::Artist, facts(music).artist);
        case C::Album:
            return text(C::Album, facts(music).album);
        case C::Genre:
            return text(C::Genre, facts(music).genre);
        case C::Year: {
            const QString year = facts(music).year;
            if (m_c.yearCompare == C::Contains)
                return text(C::Year, year);
            const std::optional<qint64> n = MatchCorrelation::firstNumber(year);
            return n && compare(double(*n), m_c.yearCompare, double(m_yearLimit));
        }
        case C::CreateTime:
        case C::ModifyTime: {
            if (!QFileInfo(FileCorrelation::nativePath(music)).isFile())
                return false;
            const bool created = criterion == C::CreateTime;
            const double stamp = FileCorrelation::getFileTime(music, created ? 0 : 1, 0).toDouble();
            return compare(stamp, created ? m_c.createCompare : m_c.modifyCompare,
                           double(created ? m_c.createTime : m_c.modifyTime));
        }
        case C::Length:
            return compare(facts(music).length, m_c.lengthCompare, double(m_c.length));
        case C::Size: {
            const QFileInfo info(FileCorrelation::nativePath(music));
            if (!info.isFile())
                return false;
            return compare(double(info.size()), m_c.sizeCompare,
                           m_c.size * double(MatchCorrelation::unitBytes(m_c.sizeUnit)));
        }
        default:
            return true;
        }
    }

private:
    bool text(int criterion, const QString &value) const
    {
        const QString *inputs[]
            = { &m_c.filename, &m_c.title, &m_c.artist, &m_c.album, &m_c.genre, &m_c.year };
        const int i
            = criterion == MusicMatchCriteria::Year ? 5 : criterion - MusicMatchCriteria::Filename;
        if (m_c.regular)
            return searchIn(m_inputs[i], value);
        return value.contains(*inputs[i], m_c.ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
    }

    bool extensionPasses(const QString &extension)
    {
        // The music's extension is what is searched for, in each entry.
        if (m_c.regular) {
            auto it = m_extensions.find(extension);
            if (it == m_extensions.end())
                it = m_extensions.insert(extension, makeExpression(extension, m_c.ignoreCase));
            for (const QString &entry : std::as_const(m_entries)) {
                if (searchIn(*it, entry))
                    return true;
            }
            return false;
        }
        for (const QString &entry : std::as_const(m_entries)) {
            if (entry.contains(extension, m_c.ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive))
                return true;
        }
        return false;
    }

    const MusicFacts &facts(const QString &music)
    {
        if (m_factsPath != music || !m_haveFacts) {
            m_facts = MusicInfoCache::facts(music);
            m_factsPath = music;
            m_haveFacts = true;
        }
        return m_facts;
    }

    const MusicMatchCriteria &m_c;
    QRegularExpression m_inputs[6];
    QStringList m_entries;
    qint64 m_yearLimit = 0;
    QHash<QString, QRegularExpression> m_extensions;
    QString m_factsPath;
    MusicFacts m_facts;
    bool m_haveFacts = false;
};

} // namespace

bool MatchCorrelation::matchString(const QString &keyword, const QString &text, bool regular,
                                   bool ignoreCase)
{
    if (regular)
        return searchIn(makeExpression(keyword, ignoreCase), text);
    return text.contains(keyword, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

std::optional<qint64> MatchCorrelation::firstNumber(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("[0-9]+"));
    const QRegularExpressionMatch m = digits.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 n = m.captured(0).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

QString MatchCorrelation::folderOf(const QString &path)
{
    const int slash
        = int(std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))));
    return FileCorrelation::nativePath(slash >= 0 ? path.left(slash) : QString());
}

qint64 MatchCorrelation::unitBytes(int unit)
{
    switch (unit) {
    case 1:
        return 1024;
    case 2:
        return 1048576;
    case 3:
        return 1073741824;
    default:
        return 1;
    }
}

std::optional<int> MatchCorrelation::invalidExpression(const MusicMatchCriteria &c, QString *reason)
{
    if (!c.regular)
        return std::nullopt;
    using C = MusicMatchCriteria;
    const QList<QPair<int, const QString *>> inputs
        = { { C::Filename, &c.filename }, { C::Title, &c.title }, { C::Artist, &c.artist },
            { C::Album, &c.album },       { C::Genre, &c.genre }, { C::Year, &c.year } };
    for (const auto &[criterion, input] : inputs) {
        if (!c.ticked[criterion])
            continue;
        if (criterion == C::Year && c.yearCompare != C::Contains)
            continue;
        const QRegularExpression re = makeExpression(*input, c.ignoreCase);
        if (!re.isValid()) {
            if (reason)
                *reason = re.errorString();
            return criterion;
        }
    }
    return std::nullopt;
}

bool MatchCorrelation::passes(const QString &music, int criterion, const MusicMatchCriteria &c)
{
    Matcher m(c);
    return m.passes(music, criterion);
}

std::optional<QStringList> MatchCorrelation::filterMusics(const QStringList &musics,
                                                          const MusicMatchCriteria &c,
                                                          const Progress &progress)
{
    Matcher matcher(c);
    QStringList kept = musics;
    for (int criterion = 0; criterion < MusicMatchCriteria::Count; ++criterion) {
        if (!c.ticked[criterion])
            continue;
        QStringList next;
        next.reserve(kept.size());
        const int total = int(kept.size());
        for (int i = 0; i < total; ++i) {
            if (progress && !progress(criterion, i, total))
                return std::nullopt;
            if (matcher.passes(kept.at(i), criterion))
                next << kept.at(i);
        }
        kept = next;
    }
    return kept;
}
