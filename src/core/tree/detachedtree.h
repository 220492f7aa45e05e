// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "folderanalysis.h"

#include <QJsonObject>

#include <memory>
#include <vector>

// A tree of plain nodes for the folder analysis without any widget: the
// command line analyses into it and prints it. The root is the analysed
// folder itself.
class DetachedTree : public AnalysisModel
{
public:
    struct Item
    {
        QString name;
        QString path;
        QString count = FolderAnalysis::STR_NOT_ANALYSED;
        int own = -1; // -1 until analysed
        bool playlist = false;
        Item *parent = nullptr;
        std::vector<std::unique_ptr<Item>> children;
    };

    explicit DetachedTree(const QString &rootPath);

    Item *root() const { return m_root.get(); }
    // {"path", "count", "own", "playlists": [{"path", "count"}], "folders":
    // [the same shape]}; a folder not analysed has null count and own.
    static QJsonObject toJson(const Item *item);

    QString path(Node node) const override;
    QString countText(Node node) const override;
    void setCountText(Node node, const QString &count) override;
    Node parent(Node node) const override;
    QList<Node> children(Node node) const override;
    bool isPlaylist(Node node) const override;
    Node insertFolder(Node parent, const QString &name, const QString &path) override;
    Node insertPlaylist(Node parent, const QString &name, const QString &path) override;
    void setOwnMusicCount(Node node, int count) override;
    bool isAnalysed(Node node) const override;

private:
    static Item *item(Node node) { return static_cast<Item *>(node); }
    std::unique_ptr<Item> m_root;
};
