// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

class QMimeData;

// Text, images and file lists between the program and the system clipboard.
//
// File lists travel in the form the system's file manager reads and writes,
// so music rows copied in a playlist editor paste as files there and files
// copied there paste into a playlist. On Windows that is the shell's CF_HDROP
// block (a DROPFILES header and UTF-16 names); elsewhere it is "text/uri-list"
// together with GNOME's "x-special/gnome-copied-files" (read by the usual
// Linux file managers) and the paths as plain text. The CF_HDROP block is
// built and decoded by our own code on every platform.
//
// GUI thread only, with a QGuiApplication running; without one every
// operation gives its empty or false result.
class ClipboardCorrelation
{
public:
    static QString getClipboardText();
    static void setClipboardText(const QString &text);
    static void setClipboardImage(const QImage &image);
    // The image loaded from the file (format from its contents); a file that
    // cannot be loaded puts a null image on the clipboard.
    static void setClipboardImage_file(const QString &path);
    // A null image when the clipboard holds none.
    static QImage getClipboardImage();

    // DROPFILES header (pFiles 20, x 0, y 0, fNC 0, fWide 1) followed by each
    // path in UTF-16LE with "/" turned into "\", each ended by a 16-bit zero,
    // and one more 16-bit zero at the end.
    static QByteArray getClipboardFilesData(const QStringList &paths);
    // The names of a DROPFILES block (wide or 8-bit names). A block that is
    // too short or points outside itself gives an empty list; a last name
    // without its terminating zero is left out.
    static QStringList decodeClipboardFilesData(const QByteArray &block);

    // True when the clipboard now holds the file list.
    static bool setClipboardFiles(const QStringList &paths);
    // The full paths of the files on the clipboard (native form), empty when
    // it holds none. Copy and cut are not told apart.
    static QStringList getClipboardFiles();

    // The clipboard contents for a file list as Linux file managers exchange
    // it, and the local files such contents name (text/uri-list first, then
    // x-special/gnome-copied-files). The caller owns the new object.
    static QMimeData *createFilesMimeData(const QStringList &paths);
    static QStringList filesFromMimeData(const QMimeData *data);
};
