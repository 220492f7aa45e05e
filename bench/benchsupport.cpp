// SPDX-License-Identifier: GPL-3.0-or-later
#include "benchsupport.h"

#include "databasecorrelation.h"
#include "dialogs.h"
#include "formwidgets.h"
#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstdio>

#include <sys/stat.h>

namespace Bench {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

const char *verdict(bool ok)
{
    return ok ? "ok" : "MISSED";
}

namespace {

// One "Vm...:" line of /proc/self/status, in KiB.
long statusKiB(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const int length = int(qstrlen(field));
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(length).trimmed().split(' ').first().toLong();
    }
    return -1;
}

} // namespace

long residentKiB()
{
    return statusKiB("VmRSS:");
}

long peakKiB()
{
    return statusKiB("VmHWM:");
}

QString sourceRoot()
{
    return QStringLiteral(CANTOREL_SOURCE_DIR);
}

bool makeMusic(const QString &dir, const QString &formats)
{
    QStringList args { sourceRoot() + QStringLiteral("/tests/fixtures/make_music.py"), dir };
    if (!formats.isEmpty())
        args << QStringLiteral("--formats") << formats;
    QProcess gen;
    gen.start(QStringLiteral("/usr/bin/python3"), args);
    if (!gen.waitForFinished(300000) || gen.exitStatus() != QProcess::NormalExit
        || gen.exitCode() != 0) {
        std::fprintf(stderr, "make_music.py failed: %s\n", gen.readAllStandardError().constData());
        return false;
    }
    return true;
}

void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = to + src.mid(from.size());
        QDir().mkpath(QFileInfo(dst).absolutePath());
        QFile::copy(src, dst);
    }
}

ProgramFolderCopy::ProgramFolderCopy()
{
    copyTree(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/resour"),
             m_dir.path() + QStringLiteral("/resour"));
    ProgramFolder::setProgramFolderForTests(m_dir.path());
    Dialogs::setScripted(true);
    registerWidgets();
    DataBaseCorrelation::createTables();
}

TreeSize buildChainTree(const QString &rootPath, int tops, int chains, int depth, int extras,
                        const std::function<int(const QByteArray &, Place)> &fill)
{
    QDir().mkpath(rootPath);
    const QByteArray root = QFile::encodeName(rootPath);
    TreeSize size;
    const auto folder = [&](const QByteArray &path, Place place) {
        ::mkdir(path.constData(), 0755);
        ++size.folders;
        size.files += fill(path, place);
    };
    for (int t = 0; t < tops; ++t) {
        const QByteArray top = root + "/T" + QByteArray::number(t);
        folder(top, { Place::Top, t });
        for (int c = 0; c < chains; ++c) {
            QByteArray p = top + "/C" + QByteArray::number(c);
            for (int d = 0; d < depth; ++d) {
                folder(p, { Place::Chain, c * depth + d });
                p += "/D" + QByteArray::number(d);
            }
        }
        for (int e = 0; e < extras; ++e)
            folder(top + "/E" + QByteArray::number(e), { Place::Extra, e });
    }
    return size;
}

} // namespace Bench
