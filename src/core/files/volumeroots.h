// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// The volume roots (mount points) that stand for drives in POSIX paths.
//
// A POSIX path has no drive letter; the "drive" of such a path is the volume
// that holds it: the longest mount point that is a folder prefix of the path,
// "/" when none is. Path resolution (FileCorrelation) asks rootOf(), and the
// drive inventory installs the real list with setProvider().
//
// Provider contract: returns absolute mount points in slash form, with or
// without trailing "/" ("/", "/media/u/STICK/", "/home"); order and
// duplicates do not matter. It may be called from any thread (background tag
// readers resolve paths too), so it must not touch widgets.
//
// The default provider reads the mount points of /proc/self/mountinfo (the
// fifth field, with its octal escapes such as \040 undone) and always adds
// "/"; its answer is reused for one second, since a long playlist resolves
// every entry against it. Where that file cannot be read it gives "/" alone.
class VolumeRoots
{
public:
    using Provider = std::function<QStringList()>;

    // The current mount points as the provider gives them.
    static QStringList mountPoints();

    // Installs a provider; an empty function brings back the default one.
    static void setProvider(Provider provider);

    // The volume root of an absolute POSIX path (backslashes count as
    // slashes): the longest mount point equal to the path or a folder prefix
    // of it, without a trailing "/" (so "/" itself, or "/media/u/STICK").
    // "/" when none matches.
    static QString rootOf(const QString &path);

    // The default provider's parser for one mountinfo text.
    static QStringList parseMountInfo(const QByteArray &mountInfo);

    // The mount points of one moment, for the roots of many paths (a
    // playlist's musics): each answer is the one rootOf() gives for the same
    // mount points, and the root of a folder is worked out once for all the
    // files in it. For one thread at a time.
    class Snapshot
    {
    public:
        Snapshot();
        QString rootOf(const QString &path) const;

    private:
        QString rootOfFolder(const QString &folder) const;
        // Slash form without trailing "/", longest first; "/" left out.
        QStringList m_roots;
        QSet<QString> m_rootSet;
        mutable QHash<QString, QString> m_folders;
    };
};
