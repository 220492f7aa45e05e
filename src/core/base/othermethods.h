// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariant>

struct LabelFailure;

// Small system services: durations, switches, the error log, volume
// labels, the text editor and the web browser.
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

    // The volume label of the drive at `root` (E:\, /media/u/STICK/);
    // empty when it cannot be read.
    static QString getVolumeLabel(const QString &root);
    // Writes the label as the bytes of `encoding` (UTF-8, GB2312, GB18030,
    // GBK, BIG5) as far as the file system allows. UTF-16 always fails on
    // FAT, as it does on Windows. File systems that store Unicode labels
    // (ext, exFAT, NTFS) take the text whatever the encoding. True when the
    // label was written and reads back whole.
    static bool setVolumeLabel(const QString &root, const QString &label, const QString &encoding);
    // Why the last setVolumeLabel() of this thread failed.
    static LabelFailure lastLabelFailure();
    // Starts the system's text editor on the file, without waiting.
    static bool notepadOpenFile(const QString &path);
    // Opens an http or https link in the default web browser.
    static bool openLinkForWeb(const QString &link);
};
