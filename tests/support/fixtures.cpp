// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures.h"

#include "databasecorrelation.h"
#include "dialogs.h"
#include "settingkeys.h"
#include "testenv.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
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

bool makeMusic(const QString &dir, const QString &formats, bool untagged)
{
    QStringList args { script(QStringLiteral("make_music.py")), dir, QStringLiteral("--formats"),
                       formats };
    if (untagged)
        args << QStringLiteral("--untagged");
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
