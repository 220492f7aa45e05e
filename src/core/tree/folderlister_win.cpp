// SPDX-License-Identifier: GPL-3.0-or-later
// Folder listing on Windows, through Qt's directory iterator (it reads the
// kind and the hidden attribute from the same system call). Built only on
// Windows.
#include "folderlister.h"

#include "filecorrelation.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace {

class WinFolder : public ListedFolder
{
public:
    explicit WinFolder(const QString &path)
        : m_path(path)
    {
    }

    bool read(QList<FolderEntry> &entries, QString *error) override
    {
        const QDir dir(m_path);
        if (!dir.exists() || !dir.isReadable()) {
            if (error)
                *error = QStringLiteral("cannot be read");
            return false;
        }
        QDirIterator it(m_path, QDir::AllEntries | QDir::Hidden | QDir::System
                                    | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            it.next();
            const QFileInfo info = it.fileInfo();
            FolderEntry e;
            e.name = info.fileName();
            e.hidden = info.isHidden();
            e.kind = info.isDir() ? FolderEntry::Folder
                                  : (info.isFile() ? FolderEntry::File : FolderEntry::Other);
            entries.append(std::move(e));
        }
        return true;
    }

    std::unique_ptr<ListedFolder> openChild(const FolderEntry &entry, QString *error) override
    {
        const QString child = m_path + QLatin1Char('\\') + entry.name;
        if (!QFileInfo(child).isDir()) {
            if (error)
                *error = QStringLiteral("no longer exists");
            return nullptr;
        }
        return std::make_unique<WinFolder>(child);
    }

    QByteArray identity() const override
    {
        return QFileInfo(m_path).canonicalFilePath().toLower().toUtf8();
    }

private:
    QString m_path;
};

} // namespace

std::unique_ptr<ListedFolder> ListedFolder::open(const QString &path, QString *error)
{
    QString native = FileCorrelation::nativePath(path);
    while (native.size() > 3 && native.endsWith(QLatin1Char('\\')))
        native.chop(1);
    if (!QFileInfo(native).isDir()) {
        if (error)
            *error = QStringLiteral("no such folder");
        return nullptr;
    }
    return std::make_unique<WinFolder>(native);
}
