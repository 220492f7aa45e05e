// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariant>

// Small system services: durations, switches and the error log.
class OtherMethods
{
public:
    // Duration text "hh:mm:ss[:mmm]". Mode 0 drops up to two leading "00:",
    // mode 1 keeps them; `ms` 1 appends the milliseconds.
    static QString convertDuration(double seconds, int mode = 0, int ms = 1);
    // 1 for a true value, else 0: how switches are stored.
    static int convertBoolValue(const QVariant &value);

    // Appends one record to the error log (default: errLog.txt in the
    // program folder). Never raises; a failure goes to the console.
    static void recordErrorInfo(const QString &error, const QString &title = QString(),
                                const QString &file = QString());
    // delete 1 removes the log; otherwise it is created empty or emptied.
    static void clearErrorInfo(int del = 0, const QString &file = QString());
    static QString errorLogPath();
};
