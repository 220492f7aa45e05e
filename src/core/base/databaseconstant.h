// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Names of the settings database, its tables, and the default templates.
class DataBaseConstant
{
public:
    inline static const QString STR_SYSTEM_DATABASE_NAME = QStringLiteral("system.db");
    inline static const QString STR_SYSTEM_TALBE_NAME = QStringLiteral("setup");
    inline static const QString STR_CODE_TABLE = QStringLiteral("format");
    // Separator of list-valued settings.
    inline static const QString STR_LIST_SEPARATOR = QStringLiteral("|");

    // One row of the `format` table as inserted by insertDefaultTemplates().
    struct TemplateRow
    {
        QString name;
        QString extension;
        QString describe;
        int sort;
        QString content;
    };

    // The seven default templates, in insertion order.
    static const QList<TemplateRow> &defaultTemplates();
};
