// SPDX-License-Identifier: GPL-3.0-or-later
#include "databasecorrelation.h"

#include "databaseconstant.h"
#include "programfolder.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>

#include <sqlite3.h>

namespace {

QString &defaultDatabase()
{
    static QString path;
    return path;
}

QMutex &defaultDatabaseMutex()
{
    static QMutex m;
    return m;
}

// Table names come from program constants only; anything else is refused
// rather than pasted into a statement.
bool validIdentifier(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

constexpr int INT_BUSY_TIMEOUT_MS = 5000;

// One connection for one operation.
class Connection
{
public:
    explicit Connection(const QString &path)
    {
        const QByteArray file = QFile::encodeName(path);
        const int rc = sqlite3_open_v2(file.constData(), &m_db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            m_error = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db))
                           : QString::fromUtf8(sqlite3_errstr(rc));
            close();
            return;
        }
        // The GUI and any number of command-line runs share one file:
        // a writer waits for the others instead of failing.
        sqlite3_busy_timeout(m_db, INT_BUSY_TIMEOUT_MS);
    }
    ~Connection() { close(); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool isOpen() const { return m_db != nullptr; }
    sqlite3 *handle() const { return m_db; }
    QString error() const { return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : m_error; }

private:
    void close()
    {
        if (m_db)
            sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    sqlite3 *m_db = nullptr;
    QString m_error;
};

bool bindValues(sqlite3_stmt *stmt, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        int rc;
        if (v.isNull()) {
            rc = sqlite3_bind_null(stmt, i + 1);
        } else {
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Long:
            case QMetaType::ULong:
            case QMetaType::Short:
            case QMetaType::UShort:
                rc = sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
                break;
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(stmt, i + 1, v.toBool() ? 1 : 0);
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(stmt, i + 1, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob64(stmt, i + 1, b.constData(), sqlite3_uint64(b.size()),
                                         SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray t = v.toString().toUtf8();
                rc = sqlite3_bind_text64(stmt, i + 1, t.constData(), sqlite3_uint64(t.size()),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

QVariant columnValue(sqlite3_stmt *stmt, int col)
{
    switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt, col)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, col));
    case SQLITE_TEXT: {
        const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(stmt, col));
        return QVariant(QString::fromUtf8(t, sqlite3_column_bytes(stmt, col)));
    }
    case SQLITE_BLOB: {
        const auto *b = static_cast<const char *>(sqlite3_column_blob(stmt, col));
        return QVariant(QByteArray(b, sqlite3_column_bytes(stmt, col)));
    }
    default:
        return QVariant();
    }
}

void report(const QString &what, const QString &sql, const QString &reason)
{
    qWarning().noquote() << "database:" << what << "failed:" << reason << "| statement:" << sql;
}

// Runs one statement on an open connection. Rows are collected when `rows`
// is given.
bool runOn(Connection &db, const QString &sql, const QVariantList &values, SqlRows *rows)
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db.handle(), text.constData(), int(text.size()), &stmt, nullptr)
            != SQLITE_OK
        || !stmt) {
        report(QStringLiteral("prepare"), sql, db.error());
        if (stmt)
            sqlite3_finalize(stmt);
        return false;
    }
    if (!bindValues(stmt, values)) {
        report(QStringLiteral("bind"), sql, db.error());
        sqlite3_finalize(stmt);
        return false;
    }
    SqlRows result;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (!rows)
            continue;
        SqlRow row;
        const int n = sqlite3_column_count(stmt);
        row.reserve(n);
        for (int c = 0; c < n; ++c)
            row.append(columnValue(stmt, c));
        result.append(row);
    }
    const bool ok = rc == SQLITE_DONE;
    if (!ok)
        report(QStringLiteral("step"), sql, db.error());
    sqlite3_finalize(stmt);
    if (ok && rows)
        *rows = result;
    return ok;
}

// Runs one statement on its own connection. The whole run is one
// transaction: either everything is committed or nothing is.
bool run(const QString &sql, const QVariantList &values, const QString &dbName, SqlRows *rows)
{
    const QString path = DataBaseCorrelation::databasePath(dbName);
    Connection db(path);
    if (!db.isOpen()) {
        report(QStringLiteral("open ") + path, sql, db.error());
        return false;
    }
    return runOn(db, sql, values, rows);
}

} // namespace

void DataBaseCorrelation::setDefaultDatabase(const QString &path)
{
    QMutexLocker lock(&defaultDatabaseMutex());
    defaultDatabase() = path;
}

QString DataBaseCorrelation::databasePath(const QString &dbName)
{
    QString name = dbName;
    if (name.isEmpty()) {
        QMutexLocker lock(&defaultDatabaseMutex());
        name = defaultDatabase();
    }
    if (name.isEmpty())
        name = DataBaseConstant::STR_SYSTEM_DATABASE_NAME;
    if (QDir::isAbsolutePath(name))
        return name;
    return ProgramFolder::dataFile(name);
}

SqlRows DataBaseCorrelation::getDatabFromSQL(const QString &query, const QVariantList &values,
                                             const QString &dbName)
{
    SqlRows rows;
    if (!run(query, values, dbName, &rows))
        return {};
    return rows;
}

bool DataBaseCorrelation::setDatabFromSQL(const QString &statement, const QVariantList &values,
                                          const QString &dbName)
{
    return run(statement, values, dbName, nullptr);
}

QVariant DataBaseCorrelation::getDatabSetup(const QString &name, const QVariant &def,
                                            const QString &table)
{
    const QString t = table.isEmpty() ? DataBaseConstant::STR_SYSTEM_TALBE_NAME : table;
    if (!validIdentifier(t)) {
        report(QStringLiteral("read setting"), t, QStringLiteral("invalid table name"));
        return def;
    }
    const SqlRows rows = getDatabFromSQL(
        QStringLiteral("SELECT value FROM %1 WHERE name = ? ORDER BY id").arg(t), { name });
    if (isEmpty(rows))
        return def;
    return QVariant(rows.first().first().toString());
}

bool DataBaseCorrelation::updateDbSetup(const QString &name, const QVariant &value,
                                        const QString &table)
{
    const QString t = table.isEmpty() ? DataBaseConstant::STR_SYSTEM_TALBE_NAME : table;
    if (!validIdentifier(t)) {
        report(QStringLiteral("write setting"), t, QStringLiteral("invalid table name"));
        return false;
    }
    const QString text = value.toString();
    const QString path = databasePath();
    Connection db(path);
    if (!db.isOpen()) {
        report(QStringLiteral("open ") + path, QStringLiteral("write setting"), db.error());
        return false;
    }
    // Looking for the row and adding it is one write transaction, taken
    // before the look: two programs setting a new key at once cannot both
    // find it missing and add a row each.
    if (!runOn(db, QStringLiteral("BEGIN IMMEDIATE"), {}, nullptr))
        return false;
    SqlRows existing;
    bool ok = runOn(db, QStringLiteral("SELECT id FROM %1 WHERE name = ? LIMIT 1").arg(t), { name },
                    &existing);
    if (ok && !existing.isEmpty())
        ok = runOn(db, QStringLiteral("UPDATE %1 SET value = ? WHERE name = ?").arg(t),
                   { text, name }, nullptr);
    else if (ok)
        ok = runOn(db, QStringLiteral("INSERT INTO %1 (name, value) VALUES (?, ?)").arg(t),
                   { name, text }, nullptr);
    if (ok)
        ok = runOn(db, QStringLiteral("COMMIT"), {}, nullptr);
    if (!ok)
        runOn(db, QStringLiteral("ROLLBACK"), {}, nullptr);
    return ok;
}

QString DataBaseCorrelation::sqlEscapeCharacter(const QVariant &value)
{
    QString text = value.toString();
    return text.replace(QLatin1Char('\''), QStringLiteral("''"));
}

qint64 DataBaseCorrelation::getDataTableLastId(const QString &table, const QString &dbName)
{
    if (!validIdentifier(table)) {
        report(QStringLiteral("last id"), table, QStringLiteral("invalid table name"));
        return 0;
    }
    const SqlRows rows
        = getDatabFromSQL(QStringLiteral("SELECT MAX(id) FROM %1").arg(table), {}, dbName);
    if (isEmpty(rows))
        return 0;
    return rows.first().first().toLongLong();
}

bool DataBaseCorrelation::isEmpty(const SqlRows &result)
{
    return result.isEmpty() || result.first().isEmpty() || result.first().first().isNull();
}

int DataBaseCorrelation::getSetting(const IntSetting &key)
{
    const QVariant v = getDatabSetup(QString::fromUtf8(key.name), key.def);
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    if (!ok) {
        if (v.typeId() != QMetaType::Int)
            qWarning().noquote() << "setting" << key.name << "holds" << v.toString()
                                 << "- using the default" << key.def;
        return key.def;
    }
    return n;
}

QString DataBaseCorrelation::getSetting(const TextSetting &key)
{
    return getDatabSetup(QString::fromUtf8(key.name), QString::fromUtf8(key.def)).toString();
}

QChar DataBaseCorrelation::pathSeparator()
{
    return getSetting(Setting::PathSeparator) == QLatin1String("/") ? QLatin1Char('/')
                                                                    : QLatin1Char('\\');
}

void DataBaseCorrelation::setSetting(const IntSetting &key, int value)
{
    updateDbSetup(QString::fromUtf8(key.name), QString::number(value));
}

void DataBaseCorrelation::setSetting(const TextSetting &key, const QString &value)
{
    updateDbSetup(QString::fromUtf8(key.name), value);
}

bool DataBaseCorrelation::createTables(const QString &dbName)
{
    return createTables(dbName, nullptr);
}

bool DataBaseCorrelation::createTables(const QString &dbName, QString *openError)
{
    const QString sql
        = QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                         "name TEXT, value TEXT); "
                         "CREATE TABLE IF NOT EXISTS %2 (id Integer primary key autoincrement, "
                         "name Text, extension Text, describe Text, sort Integer, content Text);")
              .arg(DataBaseConstant::STR_SYSTEM_TALBE_NAME, DataBaseConstant::STR_CODE_TABLE);
    const QString path = databasePath(dbName);
    Connection db(path);
    if (!db.isOpen()) {
        if (openError)
            *openError = path + QStringLiteral(": ") + db.error();
        else
            report(QStringLiteral("open ") + path, sql, db.error());
        return false;
    }
    char *err = nullptr;
    if (sqlite3_exec(db.handle(), sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        report(QStringLiteral("create tables"), sql, QString::fromUtf8(err ? err : ""));
        sqlite3_free(err);
        return false;
    }
    // The tables may already exist in a file we cannot write.
    if (sqlite3_db_readonly(db.handle(), "main") == 1) {
        report(QStringLiteral("create tables"), sql, QStringLiteral("the database is read-only"));
        return false;
    }
    return true;
}

QString DataBaseCorrelation::openError(const QString &dbName)
{
    const QString path = databasePath(dbName);
    Connection db(path);
    if (!db.isOpen())
        return path + QStringLiteral(": ") + db.error();
    return QString();
}

bool DataBaseCorrelation::insertDefaultTemplates(const QString &dbName)
{
    const auto &rows = DataBaseConstant::defaultTemplates();
    QStringList tuples;
    QVariantList values;
    for (const auto &r : rows) {
        tuples << QStringLiteral("(?, ?, ?, ?, ?)");
        values << r.name << r.extension << r.describe << r.sort << r.content;
    }
    return setDatabFromSQL(
        QStringLiteral("INSERT INTO %1 (name, extension, describe, sort, content) "
                       "VALUES %2")
            .arg(DataBaseConstant::STR_CODE_TABLE, tuples.join(QStringLiteral(", "))),
        values, dbName);
}
