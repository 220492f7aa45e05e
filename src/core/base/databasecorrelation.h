// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settingkeys.h"

#include <QList>
#include <QString>
#include <QVariant>

using SqlRow = QVariantList;
using SqlRows = QList<SqlRow>;

// Access to the settings database system.db.
//
// Every operation opens its own connection, runs its statement with bound
// values and closes the connection again; nothing is kept between calls.
// Failures never raise: they are written to the console and the operation
// returns its failure result (an empty list, false, the default).
//
// `dbName` names the database file; a relative name is taken relative to the
// program folder, an empty one means the default database (system.db, or the
// file given to setDefaultDatabase).
class DataBaseCorrelation
{
public:
    static SqlRows getDatabFromSQL(const QString &query, const QVariantList &values = {},
                                   const QString &dbName = QString());
    static bool setDatabFromSQL(const QString &statement, const QVariantList &values = {},
                                const QString &dbName = QString());

    static QVariant getDatabSetup(const QString &name, const QVariant &def = QString(),
                                  const QString &table = QString());
    // Updates the row of `name` or adds it when there is none, in one
    // transaction, so programs writing one key at once leave one row.
    // False when the value could not be stored.
    static bool updateDbSetup(const QString &name, const QVariant &value,
                              const QString &table = QString());

    static QString sqlEscapeCharacter(const QVariant &value);
    static qint64 getDataTableLastId(const QString &table, const QString &dbName = QString());
    static bool isEmpty(const SqlRows &result);

    // Typed readers of the known keys. A stored value that is not a number
    // where a number is expected gives the default.
    static int getSetting(const IntSetting &key);
    static QString getSetting(const TextSetting &key);
    static void setSetting(const IntSetting &key, int value);
    static void setSetting(const TextSetting &key, const QString &value);
    // The separator new playlists write relative paths with: '/' when the
    // PathSeparator setting says so, else '\\'.
    static QChar pathSeparator();

    // Creates the `setup` and `format` tables when missing. False when the
    // database cannot be opened or written: settings will not be saved.
    static bool createTables(const QString &dbName = QString());
    // The same, on one connection with the check of openError(): when the
    // file cannot be opened, the reason goes to `openError` (as openError()
    // gives it) instead of being reported.
    static bool createTables(const QString &dbName, QString *openError);
    // Why the database file cannot be opened at all (its folder is missing,
    // no right to it, a folder of that name); empty when it opens. A file
    // that opens but holds no database gives the readers' defaults instead.
    static QString openError(const QString &dbName = QString());
    // Inserts the seven default templates in one statement.
    static bool insertDefaultTemplates(const QString &dbName = QString());

    // The database used when `dbName` is empty (the command line's --db).
    static void setDefaultDatabase(const QString &path);
    static QString databasePath(const QString &dbName = QString());
};
