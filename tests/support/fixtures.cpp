// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures.h"

#include "databasecorrelation.h"
#include "dialogs.h"
#include "settingkeys.h"
#include "testenv.h"

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

namespace Fixtures {

QString python()
{
    return QStringLiteral("/usr/bin/python3");
}

QString script(const QString &name)
{
    return TestEnv::sourceDir() + QStringLiteral("/tests/fixtures/") + name;
}

bool makeMusic(const QString &dir, const QString &formats, bool untagged, double seconds)
{
    QStringList args { script(QStringLiteral("make_music.py")), dir, QStringLiteral("--formats"),
                       formats };
    if (untagged)
        args << QStringLiteral("--untagged");
    if (seconds > 0)
        args << QStringLiteral("--seconds") << QString::number(seconds);
    QProcess p;
    p.start(python(), args);
    p.waitForFinished(120000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning().noquote() << "make_music.py failed:" << p.readAllStandardError();
        return false;
    }
    return true;
}

QJsonObject mutagen(const QString &path)
{
    QProcess p;
    p.start(python(), { script(QStringLiteral("mutagen_tags.py")), path });
    p.waitForFinished(60000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qWarning() << "mutagen judge failed:" << p.readAllStandardError();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object().value(path).toObject();
}

QString writeSilentWav(const QString &path, double seconds)
{
    const quint32 rate = 8000;
    const quint32 samples = quint32(seconds * rate);
    QByteArray out("RIFF");
    auto u32 = [&out](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    auto u16 = [&out](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    u32(36 + samples);
    out.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate); // sample rate
    u32(rate); // byte rate
    u16(1); // block align
    u16(8); // bits
    out.append("data");
    u32(samples);
    out.append(QByteArray(int(samples), char(0x80)));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size())
        return QString();
    return path;
}

QByteArray imageBytes(int width, int height, const QColor &color, const char *format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QString findTool(const QString &name)
{
    QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(
            name, { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin") });
    return program;
}

bool runTool(const QString &name, const QStringList &args, QByteArray *out)
{
    const QString program = findTool(name);
    if (program.isEmpty()) {
        qWarning() << "tool missing:" << name;
        return false;
    }
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return false;
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitCode() == 0;
}

QByteArray blkidLabel(const QString &image)
{
    QByteArray out;
    runTool(QStringLiteral("blkid"),
            { QStringLiteral("-p"), QStringLiteral("-o"), QStringLiteral("value"),
              QStringLiteral("-s"), QStringLiteral("LABEL"), image },
            &out);
    if (out.endsWith('\n'))
        out.chop(1);
    return out;
}

QString makeImage(const QString &dir, const QString &kind, const QString &label)
{
    const QString image = dir + QLatin1Char('/') + kind + QStringLiteral(".img");
    const bool fat = kind == QLatin1String("fat16") || kind == QLatin1String("fat32")
        || kind == QLatin1String("vfat");
    QStringList args;
    if (!label.isEmpty())
        args << (fat ? QStringLiteral("-n") : QStringLiteral("-L")) << label;
    if (kind == QLatin1String("fat16"))
        return runTool(QStringLiteral("mkfs.vfat"),
                       args << QStringLiteral("-C") << image << QStringLiteral("4096"))
            ? image
            : QString();
    if (kind == QLatin1String("fat32"))
        return runTool(QStringLiteral("mkfs.vfat"),
                       args << QStringLiteral("-F") << QStringLiteral("32") << QStringLiteral("-C")
                            << image << QStringLiteral("40000"))
            ? image
            : QString();
    QString mkfs;
    if (kind == QLatin1String("vfat"))
        mkfs = QStringLiteral("mkfs.vfat");
    else if (kind == QLatin1String("exfat"))
        mkfs = QStringLiteral("mkfs.exfat");
    else if (kind == QLatin1String("ext4"))
        mkfs = QStringLiteral("mkfs.ext4");
    if (mkfs.isEmpty()) {
        qWarning() << "no image kind" << kind;
        return QString();
    }
    {
        QFile f(image);
        if (!f.open(QIODevice::WriteOnly) || !f.resize(8 * 1024 * 1024))
            return QString();
    }
    if (kind == QLatin1String("ext4"))
        args.prepend(QStringLiteral("-q"));
    return runTool(mkfs, args << image) ? image : QString();
}

QString lastAsked(const QString &kind)
{
    const QList<Dialogs::Asked> asked = Dialogs::asked();
    for (auto it = asked.crbegin(); it != asked.crend(); ++it) {
        if (it->kind == kind)
            return it->title + QLatin1Char('|') + it->text;
    }
    return QString();
}

int countAsked(const QString &kind)
{
    int n = 0;
    for (const Dialogs::Asked &a : Dialogs::asked())
        n += a.kind == kind ? 1 : 0;
    return n;
}

void prepareEditorStore()
{
    DataBaseCorrelation::createTables();
    DataBaseCorrelation::insertDefaultTemplates();
    DataBaseCorrelation::setSetting(Setting::ReadInfo, 0);
}

} // namespace Fixtures
