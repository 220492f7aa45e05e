// SPDX-License-Identifier: GPL-3.0-or-later
// Folder listing on Windows: one FindFirstFileEx walk per folder gives the
// names, kinds and hidden attributes (win32system.h). Built only on Windows.
#include "folderlister.h"

#include "filecorrelation.h"
#include "win32system.h"

#include <QFileInfo>

namespace {

QString reason(std::uint32_t error)
{
    return QString::fromStdWString(Win32System::errorText(error));
}

class WinFolder : public ListedFolder
{
public:
    explicit WinFolder(const QString &path)
        : m_path(path)
    {
    }

    bool read(QList<FolderEntry> &entries, QString *error) override
    {
        std::vector<Win32System::FolderItem> items;
        std::uint32_t code = 0;
        if (!Win32System::listFolder(m_path.toStdWString(), items, &code)) {
            if (error)
                *error = reason(code);
            return false;
        }
        entries.reserve(entries.size() + qsizetype(items.size()));
        for (const Win32System::FolderItem &item : items) {
            FolderEntry e;
            e.name = QString::fromStdWString(item.name);
            e.hidden = item.hidden;
            e.kind = item.folder ? FolderEntry::Folder
                                 : (item.file ? FolderEntry::File : FolderEntry::Other);
            entries.append(std::move(e));
        }
        return true;
    }

    std::unique_ptr<ListedFolder> openChild(const FolderEntry &entry, QString *error) override
    {
        QString child = m_path;
        if (!child.endsWith(QLatin1Char('\\')))
            child += QLatin1Char('\\');
        child += entry.name;
        if (!QFileInfo(child).isDir()) {
            if (error)
                *error = QStringLiteral("no longer exists");
            return nullptr;
        }
        return std::make_unique<WinFolder>(child);
    }

    QByteArray identity() const override
    {
        return QString::fromStdWString(Win32System::folderIdentity(m_path.toStdWString())).toUtf8();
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
