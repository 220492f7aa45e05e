// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Writing one file so that it is afterwards either the old file, byte for
// byte, or the complete new one.
//
// The bytes go to a temporary file in the target's folder (so the final
// rename stays on one volume), written without a buffer so that every short
// or failed write (a full stick, a pulled stick) is seen at once, then
// flushed to the device and renamed over the target. On any failure the
// temporary file is removed, the target is untouched and errorString() says
// why. An existing target keeps its permission bits; one this user may not
// write is not replaced.
//
// The temporary names are ".cantorel-" + eight letters or digits + ".part".
// While a write runs its temporary file is locked, so removeLeftovers() only
// removes what an interrupted write (kill -9, power loss) left behind.
class SafeFile
{
public:
    inline static const QString STR_TEMP_PREFIX = QStringLiteral(".cantorel-");
    inline static const QString STR_TEMP_SUFFIX = QStringLiteral(".part");

    // `path` in the file system's form (FileCorrelation::nativePath).
    explicit SafeFile(const QString &path);
    ~SafeFile(); // a file neither committed nor cancelled is cancelled
    SafeFile(const SafeFile &) = delete;
    SafeFile &operator=(const SafeFile &) = delete;

    bool open();
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    // Flushes, closes and renames over the target.
    bool commit();
    // Drops the temporary file; the target stays as it was.
    void cancel();
    QString errorString() const { return m_error; }
    QString temporaryPath() const { return m_temp; }

    // The whole file in one call; `error` receives the reason on failure.
    static bool writeFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);
    // A file name of the form our temporary files have.
    static bool isTemporaryName(const QString &fileName);
    // Removes the temporary files in `folder` that no running write holds;
    // gives the number removed.
    static int removeLeftovers(const QString &folder);

private:
    bool fail(const QString &what);

    QString m_path; // the target as given
    QString m_target; // the file really replaced (a link's target)
    QString m_temp;
    QString m_error;
    int m_fd = -1;
    bool m_done = false;
};
