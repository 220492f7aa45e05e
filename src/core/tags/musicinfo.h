// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "musicfile.h"
#include "musicpicture.h"

#include <QSize>
// QImage belongs to Qt Gui, which the core does not link: the core declares
// the operations that return one, the images library defines them, and code
// built with Qt Gui gets the whole class from here as before.
#if __has_include(<QImage>)
#include <QImage>
#else
class QImage;
#endif
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace TagLib {
namespace ID3v2 {
class AttachedPictureFrame;
}
} // namespace TagLib

// Reads and writes the five text fields (title, artist, album, year, genre),
// the play length, the bit rate and the embedded pictures of one music file.
// An instance serves one file for one task and is used on one thread; the
// static picture operations need no file.
//
// `music` arguments are the object openMusic returned; an empty one (the
// default) makes the operation open the file itself for reading. Failures are
// results (empty text, 0, empty list, false) plus a console line.
//
// Writing: openMusic(1), the write operations, then saveMusicInfo (or
// writeMusic_pictures, which saves too). Nothing reaches the file before.
class musicInfo
{
public:
    explicit musicInfo(const QString &path);

    QString path;
    QString musicExtension;
    bool hasId3 = true;
    bool hasApeV2 = false;

    // Mode 0 reads (and, for mp3, ape and aac, looks which tag blocks are
    // there); mode 1 is the plain open used before writing and for length and
    // bit rate. Empty when the file is missing, not taggable or unreadable.
    MusicObject openMusic(int mode = 0);

    QString getMusic_title(const MusicObject &music = MusicObject());
    QString getMusic_artist(const MusicObject &music = MusicObject());
    QString getMusic_album(const MusicObject &music = MusicObject());
    QString getMusic_year(const MusicObject &music = MusicObject());
    QString getMusic_gener(const MusicObject &music = MusicObject());
    QString getMusic_info(int index, const MusicObject &music = MusicObject());

    void writeMusic_title(const MusicObject &music, const QString &text);
    void writeMusic_artist(const MusicObject &music, const QString &text);
    void writeMusic_album(const MusicObject &music, const QString &text);
    void writeMusic_year(const MusicObject &music, const QString &text);
    void writeMusic_gener(const MusicObject &music, const QString &text);
    void writeMusic_info(const MusicObject &music, int index, const QString &text);

    // False when the file could not be written; it is then as it was, and
    // saveError() says why.
    bool saveMusicInfo(const MusicObject &music);
    QString saveError() const { return m_saveError; }

    // Mode 2: seconds as a double (ms 0: whole seconds as an int); modes 0
    // and 1: the duration text. Failure: empty text, or 0 for mode 2.
    QVariant getMusicLenght(int mode, const MusicObject &music = MusicObject(), int ms = 1);
    // "320 KB"; empty text on failure.
    QString getMusicBitrate(const MusicObject &music = MusicObject());

    MusicPictureList getMusic_pictures(const MusicObject &music = MusicObject());
    bool writeMusic_pictures(const MusicPictureList &pictures,
                             const MusicObject &music = MusicObject());

    // Bits per second as kilobits, halves rounded to the even number.
    static QString bitrateText(long long bitsPerSecond);

    static std::optional<MusicPicture> getPicture_type(const MusicPictureList &pictures,
                                                       int type = 3, int exact = 0);
    static void deletePicture(MusicPictureList &pictures, int type);
    // type -1: the picture's own type.
    static void replacePicture(MusicPictureList &pictures, MusicPicture picture, int type = -1);
    // False (list unchanged) when the image file cannot be read.
    static bool replacePicture_file(MusicPictureList &pictures, const QString &imagePath, int type,
                                    int widthLimit = 0, int heightLimit = 0);
    static MusicPicture reducePicture(const MusicPicture &picture, int width, int height);
    // type -1: all pictures.
    static qint64 getPictureSize(const MusicPictureList &pictures, int type = -1);
    static MusicPicture file_to_picture(const QString &imagePath, int type = 3,
                                        const QString &desc = QString());
    static MusicPicture bytes_to_Picture(const QByteArray &data, int type,
                                         const QString &extension = QStringLiteral("png"));
    static std::unique_ptr<TagLib::ID3v2::AttachedPictureFrame>
    picture_to_APIC(const MusicPicture &picture);
    static MusicPicture APIC_to_picture(const TagLib::ID3v2::AttachedPictureFrame &frame);
    // Null image when the data does not decode.
    static QImage picture_to_image(const MusicPicture &picture);
    static QImage bytes_to_image(const QByteArray &data);
    // Written through SafeFile; `error` receives the reason of a failure.
    static bool picture_to_file(const MusicPicture &picture, const QString &filePath,
                                QString *error = nullptr);
    // (0, 0) when the data does not decode.
    static QSize getImageSize_bytes(const QByteArray &data);
    static QString getExtension_picture(const MusicPicture &picture, int keepJpeg = 0);
    static void sortPicture(MusicPictureList &pictures);
    // Needs a running GUI application; false otherwise or when undecodable.
    static bool setClipboardPicture(const MusicPicture &picture);

private:
    // The given object, or a new one opened in `mode` when it is empty.
    MusicObject objectOr(const MusicObject &music, int mode);

    QString m_saveError;
};
