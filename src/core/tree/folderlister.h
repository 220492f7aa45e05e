// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// One entry of a listed folder, classified without reading the file.
struct FolderEntry
{
    enum Kind { File, Folder, Other };

    // For display and comparison. A lister may leave it empty for a file
    // and give rawName only: displayName() decodes it when it is needed.
    QString name;
    QByteArray rawName; // the name as the file system holds it (POSIX only)
    Kind kind = Other;
    bool hidden = false;

    QString displayName() const;
};

// An open folder of the walk. The folder analysis lists each folder once and
// opens sub-folders through their parent, so a name that is not valid UTF-8
// still reaches the right folder, and a folder reached again through a link
// is recognised by its identity.
class ListedFolder
{
public:
    virtual ~ListedFolder() = default;

    // All entries except "." and "..", in the order the file system gives.
    // False (with the reason in `error`) when the folder cannot be read.
    virtual bool read(QList<FolderEntry> &entries, QString *error) = 0;
    // Opens a sub-folder given by one of this folder's entries; null (with
    // the reason in `error`) when it cannot be opened.
    virtual std::unique_ptr<ListedFolder> openChild(const FolderEntry &entry, QString *error) = 0;
    // The same value for the same folder however it was reached; empty where
    // the platform gives none.
    virtual QByteArray identity() const = 0;

    // Opens a folder by its path (native or backslash form).
    static std::unique_ptr<ListedFolder> open(const QString &path, QString *error);
};
