// SPDX-License-Identifier: GPL-3.0-or-later
#include "clipboardcorrelation.h"

#include "filecorrelation.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>
#include <QtEndian>

namespace {

const QString kGnomeCopiedFiles = QStringLiteral("x-special/gnome-copied-files");
constexpr quint32 kHeaderSize = 20;

QClipboard *clipboard()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        qWarning() << "剪贴板：没有运行中的图形程序";
        return nullptr;
    }
    return QGuiApplication::clipboard();
}

void appendLittle32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void appendLittle16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

} // namespace

QString ClipboardCorrelation::getClipboardText()
{
    QClipboard *c = clipboard();
    return c ? c->text() : QString();
}

void ClipboardCorrelation::setClipboardText(const QString &text)
{
    if (QClipboard *c = clipboard())
        c->setText(text);
}

void ClipboardCorrelation::setClipboardImage(const QImage &image)
{
    if (QClipboard *c = clipboard())
        c->setImage(image);
}

void ClipboardCorrelation::setClipboardImage_file(const QString &path)
{
    QImageReader reader(FileCorrelation::nativePath(path));
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    if (image.isNull())
        qWarning().noquote() << QStringLiteral("剪贴板：无法读取图片 ") + path
                + QStringLiteral("：") + reader.errorString();
    setClipboardImage(image);
}

QImage ClipboardCorrelation::getClipboardImage()
{
    QClipboard *c = clipboard();
    if (!c)
        return QImage();
    const QMimeData *data = c->mimeData();
    if (!data || !data->hasImage())
        return QImage();
    return c->image();
}

QByteArray ClipboardCorrelation::getClipboardFilesData(const QStringList &paths)
{
    QByteArray block;
    appendLittle32(block, kHeaderSize); // pFiles
    appendLittle32(block, 0); // pt.x
    appendLittle32(block, 0); // pt.y
    appendLittle32(block, 0); // fNC
    appendLittle32(block, 1); // fWide
    for (const QString &path : paths) {
        QString name = path;
        name.replace(QLatin1Char('/'), QLatin1Char('\\'));
        for (const QChar c : std::as_const(name))
            appendLittle16(block, c.unicode());
        appendLittle16(block, 0);
    }
    appendLittle16(block, 0);
    return block;
}

QStringList ClipboardCorrelation::decodeClipboardFilesData(const QByteArray &block)
{
    if (block.size() < qsizetype(kHeaderSize))
        return {};
    const auto *raw = reinterpret_cast<const uchar *>(block.constData());
    const quint32 offset = qFromLittleEndian<quint32>(raw);
    const bool wide = qFromLittleEndian<quint32>(raw + 16) != 0;
    if (offset < kHeaderSize || offset > quint32(block.size()))
        return {};

    QStringList names;
    const qsizetype size = block.size();
    qsizetype at = qsizetype(offset);
    if (wide) {
        QString name;
        while (at + 1 < size) {
            const quint16 unit = qFromLittleEndian<quint16>(raw + at);
            at += 2;
            if (unit != 0) {
                name.append(QChar(unit));
                continue;
            }
            if (name.isEmpty())
                break; // the second zero ends the list
            names.append(name);
            name.clear();
        }
    } else {
        QByteArray name;
        while (at < size) {
            const char c = block.at(at++);
            if (c != 0) {
                name.append(c);
                continue;
            }
            if (name.isEmpty())
                break;
            names.append(QString::fromLocal8Bit(name));
            name.clear();
        }
    }
    return names;
}

QMimeData *ClipboardCorrelation::createFilesMimeData(const QStringList &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    QStringList natives;
    QByteArray gnome("copy");
    for (const QString &path : paths) {
        const QString native = FileCorrelation::nativePath(path);
        const QUrl url = QUrl::fromLocalFile(native);
        urls.append(url);
        natives.append(native);
        gnome += '\n' + url.toEncoded();
    }
    data->setUrls(urls);
    data->setData(kGnomeCopiedFiles, gnome);
    data->setText(natives.join(QLatin1Char('\n')));
    return data;
}

QStringList ClipboardCorrelation::filesFromMimeData(const QMimeData *data)
{
    if (!data)
        return {};
    QList<QUrl> urls;
    if (data->hasUrls()) {
        urls = data->urls();
    } else if (data->hasFormat(kGnomeCopiedFiles)) {
        // First line "copy" or "cut", then one URL a line.
        const QList<QByteArray> lines = data->data(kGnomeCopiedFiles).split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            if (!line.isEmpty())
                urls.append(QUrl::fromEncoded(line));
        }
    }
    QStringList files;
    for (const QUrl &url : std::as_const(urls)) {
        if (url.isLocalFile())
            files.append(FileCorrelation::nativePath(url.toLocalFile()));
    }
    return files;
}
