// SPDX-License-Identifier: GPL-3.0-or-later
#include "detachedtree.h"

#include "playlistcorrelation.h"

#include <QJsonArray>

#include <algorithm>

DetachedTree::DetachedTree(const QString &rootPath)
    : m_root(std::make_unique<Item>())
{
    m_root->name = rootPath;
    m_root->path = rootPath;
}

QJsonObject DetachedTree::toJson(const Item *item)
{
    QJsonObject o;
    o.insert(QStringLiteral("path"), item->path);
    bool ok = false;
    const int count = item->count.toInt(&ok);
    o.insert(QStringLiteral("count"), ok ? QJsonValue(count) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("own"),
             item->own >= 0 ? QJsonValue(item->own) : QJsonValue(QJsonValue::Null));
    QJsonArray playlists;
    QJsonArray folders;
    for (const auto &child : item->children) {
        if (child->playlist) {
            QJsonObject p;
            p.insert(QStringLiteral("path"), child->path);
            p.insert(QStringLiteral("count"), child->count.toInt());
            playlists.append(p);
        } else {
            folders.append(toJson(child.get()));
        }
    }
    o.insert(QStringLiteral("playlists"), playlists);
    o.insert(QStringLiteral("folders"), folders);
    return o;
}

QString DetachedTree::path(Node node) const
{
    return item(node)->path;
}

QString DetachedTree::countText(Node node) const
{
    return item(node)->count;
}

void DetachedTree::setCountText(Node node, const QString &count)
{
    item(node)->count = count;
}

AnalysisModel::Node DetachedTree::parent(Node node) const
{
    return item(node)->parent;
}

QList<AnalysisModel::Node> DetachedTree::children(Node node) const
{
    QList<Node> list;
    for (const auto &child : item(node)->children)
        list.append(child.get());
    return list;
}

bool DetachedTree::isPlaylist(Node node) const
{
    return item(node)->playlist;
}

AnalysisModel::Node DetachedTree::insertFolder(Node parentNode, const QString &name,
                                               const QString &path)
{
    auto child = std::make_unique<Item>();
    child->name = name;
    child->path = path;
    child->parent = item(parentNode);
    Item *raw = child.get();
    item(parentNode)->children.push_back(std::move(child));
    return raw;
}

AnalysisModel::Node DetachedTree::insertPlaylist(Node parentNode, const QString &name,
                                                 const QString &path)
{
    auto child = std::make_unique<Item>();
    child->name = name;
    child->path = path;
    child->playlist = true;
    child->count = QString::number(PlaylistCorrelation::getMusicCountFromPlaylist(path));
    child->parent = item(parentNode);
    Item *raw = child.get();
    auto &list = item(parentNode)->children;
    const auto firstOther = std::find_if(
        list.begin(), list.end(), [](const std::unique_ptr<Item> &c) { return !c->playlist; });
    list.insert(firstOther, std::move(child));
    return raw;
}

void DetachedTree::setOwnMusicCount(Node node, int count)
{
    item(node)->own = count;
}

bool DetachedTree::isAnalysed(Node node) const
{
    return item(node)->own >= 0;
}
