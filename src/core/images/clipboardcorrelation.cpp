// SPDX-License-Identifier: GPL-3.0-or-later
#include "clipboardcorrelation.h"

#include "filecorrelation.h"
#include "hdropblock.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>

namespace {

const QString kGnomeCopiedFiles = QStringLiteral("x-special/gnome-copied-files");

QClipboard *clipboard()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        qWarning() << "剪贴板：没有运行中的图形程序";
        return nullptr;
    }
    return QGuiApplication::clipboard();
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
    std::vector<std::u16string> names;
    names.reserve(size_t(paths.size()));
    for (const QString &path : paths)
        names.push_back(path.toStdU16String());
    const std::string block = HdropBlock::encode(names);
    return QByteArray(block.data(), qsizetype(block.size()));
}

QStringList ClipboardCorrelation::decodeClipboardFilesData(const QByteArray &block)
{
    const HdropBlock::Names decoded = HdropBlock::decode(
        reinterpret_cast<const unsigned char *>(block.constData()), size_t(block.size()));
    QStringList names;
    for (const std::u16string &name : decoded.wideNames)
        names.append(QString::fromStdU16String(name));
    for (const std::string &name : decoded.narrow)
        names.append(QString::fromLocal8Bit(name.data(), qsizetype(name.size())));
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
