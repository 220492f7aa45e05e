// SPDX-License-Identifier: GPL-3.0-or-later
#include "othermethods.h"

#include "programfolder.h"
#include "systemconstant.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>

#include <cmath>

QString OtherMethods::convertDuration(double seconds, int mode, int ms)
{
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    const double whole = std::floor(seconds);
    const qint64 millis = qint64((seconds - whole) * 1000.0);
    const qint64 total = qint64(whole);
    const qint64 hours = total / 3600;
    const qint64 minutes = (total % 3600) / 60;
    const qint64 secs = total % 60;
    auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    QString text = two(hours) + QLatin1Char(':') + two(minutes) + QLatin1Char(':') + two(secs);
    if (ms == 1)
        text += QLatin1Char(':') + QStringLiteral("%1").arg(millis, 3, 10, QLatin1Char('0'));
    if (mode == 0) {
        for (int i = 0; i < 2 && text.startsWith(QLatin1String("00:")); ++i)
            text.remove(0, 3);
    }
    return text;
}

int OtherMethods::convertBoolValue(const QVariant &value)
{
    return value.toBool() ? 1 : 0;
}

QString OtherMethods::errorLogPath()
{
    return ProgramFolder::dataFile(SystemConstant::STR_ERROR_LOG_FILE);
}

void OtherMethods::recordErrorInfo(const QString &error, const QString &title, const QString &file)
{
    const QString path = file.isEmpty() ? errorLogPath() : file;
    QString record = QStringLiteral("【")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
        + QStringLiteral("】\n");
    if (!title.isEmpty())
        record += QStringLiteral("〖") + title + QStringLiteral("〗\n");
    record += error + QStringLiteral("\n\n");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        qWarning().noquote() << "error log: cannot write" << path << ":" << f.errorString();
        return;
    }
    const QByteArray bytes = record.toUtf8();
    if (f.write(bytes) != bytes.size())
        qWarning().noquote() << "error log: short write to" << path << ":" << f.errorString();
}

void OtherMethods::clearErrorInfo(int del, const QString &file)
{
    const QString path = file.isEmpty() ? errorLogPath() : file;
    if (del == 1 && QFile::exists(path)) {
        if (!QFile::remove(path))
            qWarning().noquote() << "error log: cannot remove" << path;
        return;
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qWarning().noquote() << "error log: cannot reset" << path << ":" << f.errorString();
}
