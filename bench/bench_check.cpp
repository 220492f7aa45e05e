// SPDX-License-Identifier: GPL-3.0-or-later
// The device check of a drive of 100,000 files in 5,000 folders (music with
// small ID3 tags, covers, playlists) against the folder analysis of the
// same tree to its full depth, both in process with a warm cache, run
// interleaved; the check must stay within twice the analysis.
#include "benchsupport.h"
#include "checkprofile.h"
#include "databasecorrelation.h"
#include "detachedtree.h"
#include "folderanalysis.h"
#include "programfolder.h"
#include "stickcheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int TOPS = 50;
constexpr int FILES_PER_FOLDER = 20;

// An ID3v2.3 tag with one title frame, as taggers write them.
QByteArray smallTag()
{
    QByteArray frame("TIT2");
    const QByteArray title = QByteArray("\x00", 1) + "Song title";
    frame += QByteArray(3, '\0') + char(title.size()) + QByteArray(2, '\0') + title;
    QByteArray tag("ID3\x03\x00\x00", 6);
    const int size = int(frame.size()) + 64; // some padding
    tag += char((size >> 21) & 0x7f);
    tag += char((size >> 14) & 0x7f);
    tag += char((size >> 7) & 0x7f);
    tag += char(size & 0x7f);
    return tag + frame + QByteArray(64, '\0') + QByteArray(256, '\xff');
}

// Writes the files of one folder; how many were made.
int fillFolder(const QByteArray &path, const QByteArray &tag)
{
    int files = 0;
    for (int i = 0; i < FILES_PER_FOLDER; ++i) {
        QByteArray name;
        if (i < 14)
            name = "song " + QByteArray::number(i) + ".mp3";
        else if (i < 16)
            name = "track " + QByteArray::number(i) + ".flac";
        else if (i == 16)
            name = "cover.jpg";
        else if (i == 17)
            name = "list.m3u";
        else
            name = "notes " + QByteArray::number(i) + ".txt";
        const int fd = ::open((path + '/' + name).constData(), O_CREAT | O_WRONLY, 0644);
        if (fd < 0)
            continue;
        if (name.endsWith(".mp3"))
            (void)!::write(fd, tag.constData(), size_t(tag.size()));
        else if (name.endsWith(".flac"))
            (void)!::write(fd, "fLaC\x80\x00\x00\x22", 8);
        else if (name == "list.m3u")
            (void)!::write(fd, "song 0.mp3\r\nsong 1.mp3\r\n", 24);
        ::close(fd);
        ++files;
    }
    return files;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    ProgramFolder::setProgramFolderForTests(folder.path());
    DataBaseCorrelation::createTables();
    DataBaseCorrelation::setSetting(Setting::ExcludePath, QString());

    // Eleven chains nine deep: 99 folders below each top folder.
    const QString root = folder.path() + QStringLiteral("/drive");
    const QByteArray tag = smallTag();
    const Bench::TreeSize size
        = Bench::buildChainTree(root, TOPS, 11, 9, 0, [&tag](const QByteArray &path, Bench::Place) {
              return fillFolder(path, tag);
          });
    std::printf("tree: %d files in %d folders\n", size.files, size.folders);

    CheckProfile profile;
    CheckProfiles::find(CheckProfiles::STR_CAR_STRICT, &profile);
    std::vector<double> analyses, checks;
    int problems = 0;
    QString count;
    for (int run = 0; run < 6; ++run) {
        QElapsedTimer clock;
        clock.start();
        DetachedTree tree(root);
        FolderAnalysis::analysisPathMusic(tree, tree.root(), 12, 1, {});
        const double a = clock.nsecsElapsed() / 1e6;
        count = tree.root()->count;
        clock.restart();
        const CheckReport report = StickCheck::run(root, profile);
        const double c = clock.nsecsElapsed() / 1e6;
        problems = int(report.problems.size());
        if (run > 0) { // the first run warms the cache
            analyses.push_back(a);
            checks.push_back(c);
        }
    }
    const double a = Bench::median(analyses);
    const double c = Bench::median(checks);
    std::printf("folder analysis to full depth: %.1f ms (median of 5), music counted: %s\n", a,
                qPrintable(count));
    std::printf("device check (%s): %.1f ms (median of 5), %d problems\n", qPrintable(profile.name),
                c, problems);
    std::printf("ratio check / analysis: %.2f (target <= 2.0) %s\n", c / a,
                Bench::verdict(c / a <= 2.0));
    return 0;
}
