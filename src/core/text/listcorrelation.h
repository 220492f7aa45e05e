// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Language-aware sorting and list clean-up. Stateless and thread-safe.
class ListCorrelation
{
public:
    // A stable sort by keys: a leading number first, in numeric order, then
    // per character ASCII, Chinese by pinyin, CJK punctuation and full-width
    // forms, Japanese, Korean, everything else. Descending reverses the
    // order of the keys; equal keys keep their given order either way.
    static QStringList stringsSort(const QStringList &texts, bool desc = false);
    // Rows sorted by their text at `column` (a missing cell counts as empty).
    static QList<QStringList> stringsSort(const QList<QStringList> &rows, bool desc = false,
                                          int column = 0);
    // The positions of `texts` in sorted order, for callers that move rows.
    static QList<int> stringsSortOrder(const QStringList &texts, bool desc = false);

    // The list without entries that are empty after trimming.
    static QStringList deleteEmptyStringList(const QStringList &list);
};
