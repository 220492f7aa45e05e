// SPDX-License-Identifier: GPL-3.0-or-later
// Repair matching: the one-listing search against Python's difflib and a
// plain per-entry walk, the inclusive threshold, the extension lock, links
// that loop, writing repaired paths into a playlist's own text, and the
// repair command of cantorel-cli.
#include "filecorrelation.h"
#include "repaircorrelation.h"
#include "stringcorrelation.h"
#include "testenv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QtTest>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString PYTHON = QStringLiteral("/usr/bin/python3");

// Runs a Python judge; the test fails (never passes silently) without it.
QByteArray python(const QString &script, const QStringList &args, bool *ok)
{
    QProcess p;
    p.start(PYTHON, QStringList { QStringLiteral("-c"), script } + args);
    *ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!*ok)
        qWarning().noquote() << "python judge failed:" << p.readAllStandardError();
    return p.readAllStandardOutput();
}

void touch(const QString &path, const QByteArray &bytes = QByteArray("x"))
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// What a listing holds, for comparing two walks.
struct WalkResult
{
    QStringList paths, names, extensions;
    int unreadable = 0;
    bool complete = true;
    int asked = 0; // calls of keepGoing
};

WalkResult resultOf(const MusicListing &listing, int asked)
{
    WalkResult r;
    for (const MusicListing::File &f : listing.files()) {
        r.paths << f.path;
        r.names << f.name;
        r.extensions << f.extension;
    }
    r.unreadable = listing.unreadableFolders();
    r.complete = listing.isComplete();
    r.asked = asked;
    return r;
}

// The walk as it was first written with QDirIterator and QFileInfo, kept as
// the reference the listing must agree with entry for entry.
WalkResult referenceWalk(const QString &start, const std::function<bool()> &keepGoing)
{
    WalkResult r;
    const QString root = FileCorrelation::nativePath(start);
    const QFileInfo rootInfo(root);
    if (root.isEmpty() || !rootInfo.isDir()) {
        ++r.unreadable;
        return r;
    }
    struct Folder
    {
        QString path;
        QString canonical;
    };
    std::vector<Folder> stack { { rootInfo.absoluteFilePath(), rootInfo.canonicalFilePath() } };
    QSet<QString> entered;
    int sinceCheck = 0;
    const auto goOn = [&] {
        if (!keepGoing || ++sinceCheck < 512)
            return true;
        sinceCheck = 0;
        ++r.asked;
        return keepGoing();
    };
    while (!stack.empty()) {
        const Folder folder = stack.back();
        stack.pop_back();
        if (entered.contains(folder.canonical))
            continue;
        entered.insert(folder.canonical);
        if (!QDir(folder.path).isReadable()) {
            ++r.unreadable;
            continue;
        }
        std::vector<std::pair<QString, QFileInfo>> items;
        QDirIterator it(folder.path,
                        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        while (it.hasNext()) {
            it.next();
            items.push_back({ it.fileName(), it.fileInfo() });
            if (!goOn()) {
                r.complete = false;
                return r;
            }
        }
        std::sort(items.begin(), items.end(),
                  [](const auto &a, const auto &b) { return a.first < b.first; });
        std::vector<Folder> subFolders;
        for (const auto &[name, info] : items) {
            if (info.isDir()) {
                const QString canonical = info.isSymLink()
                    ? info.canonicalFilePath()
                    : folder.canonical + QLatin1Char('/') + name;
                if (!canonical.isEmpty() && !entered.contains(canonical))
                    subFolders.push_back({ info.absoluteFilePath(), canonical });
            } else if (info.isFile()) {
                r.paths << (folder.path.endsWith(QLatin1Char('/'))
                                ? folder.path + name
                                : folder.path + QLatin1Char('/') + name);
                const auto [stem, extension] = RepairCorrelation::splitName(name);
                r.names << stem;
                r.extensions << extension;
            }
        }
        for (auto sub = subFolders.rbegin(); sub != subFolders.rend(); ++sub)
            stack.push_back(*sub);
    }
    return r;
}

// A file or folder at a path given as raw bytes (not always UTF-8).
bool makeRaw(const QByteArray &path, bool asFolder)
{
    if (asFolder)
        return ::mkdir(path.constData(), 0755) == 0;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// The tree both walks run on: plain, hidden, Chinese and non-UTF-8 names,
// links to folders and to files, a link loop, a broken link and a pipe.
void makeWalkTree(const QString &root, int bulk)
{
    touch(root + QStringLiteral("/a.mp3"));
    touch(root + QStringLiteral("/.hidden.mp3"));
    touch(root + QStringLiteral("/.hidden/inside.flac"));
    touch(root + QStringLiteral("/B.MP3"));
    touch(root + QStringLiteral("/noext"));
    touch(root + QStringLiteral("/歌曲/月亮代表我的心.mp3"));
    touch(root + QStringLiteral("/歌曲/深处/周杰伦 - 晴天.flac"));
    touch(root + QStringLiteral("/sub/x.mp3"));
    touch(root + QStringLiteral("/sub/deeper/y.ogg"));
    touch(root + QStringLiteral("/zz/last.mp3"));
    const QByteArray raw = QFile::encodeName(root);
    QVERIFY(makeRaw(raw + "/caf\xe9.mp3", false));
    QVERIFY(makeRaw(raw + "/\xb8\xe8\xc7\xfa", true)); // a GBK folder name
    QVERIFY(makeRaw(raw + "/\xb8\xe8\xc7\xfa/in.mp3", false));
    QVERIFY(QFile::link(root + QStringLiteral("/sub"), root + QStringLiteral("/alias")));
    QVERIFY(QFile::link(QStringLiteral(".."), root + QStringLiteral("/sub/deeper/up")));
    QVERIFY(QFile::link(root + QStringLiteral("/sub/x.mp3"), root + QStringLiteral("/link.mp3")));
    QVERIFY(QFile::link(root + QStringLiteral("/gone"), root + QStringLiteral("/broken.mp3")));
    QVERIFY(QFile::link(root + QStringLiteral("/歌曲/深处"), root + QStringLiteral("/zz/深")));
    QCOMPARE(::mkfifo(QFile::encodeName(root + QStringLiteral("/pipe.mp3")).constData(), 0644), 0);
    for (int i = 0; i < bulk; ++i)
        touch(root + QStringLiteral("/bulk/f%1.mp3").arg(i));
}

QStringList candidatePaths(const QList<RepairCorrelation::Candidate> &list)
{
    QStringList paths;
    for (const auto &c : list)
        paths << c.path;
    return paths;
}

// difflib's ratio of two texts, as Python prints it.
const char *RATIO_JUDGE = R"(
import difflib, sys
print(repr(difflib.SequenceMatcher(None, sys.argv[1], sys.argv[2]).ratio()))
)";

// The per-entry walk written plainly in Python: os.walk (top-down, names
// sorted, links followed once), difflib's ratio of the names without
// extension, the threshold, a stable sort by similarity.
const char *SEARCH_JUDGE = R"(
import difflib, json, os, sys
start, percent, lock = sys.argv[1], int(sys.argv[2]), sys.argv[3] == '1'
entries = json.loads(sys.argv[4])
def split(name):
    if name.startswith('.'):
        return '', name[1:].lower()
    i = name.rfind('.')
    return (name, '') if i < 0 else (name[:i], name[i+1:].lower())
def walk(top, seen):
    real = os.path.realpath(top)
    if real in seen:
        return
    seen.add(real)
    try:
        names = sorted(os.listdir(top))
    except OSError:
        return
    dirs = []
    for n in names:
        p = os.path.join(top, n)
        if os.path.isdir(p):
            dirs.append(p)
        elif os.path.isfile(p):
            yield p, n
    for d in dirs:
        yield from walk(d, seen)
out = []
for e in entries:
    en, ee = split(e.replace('\\', '/').split('/')[-1])
    found = []
    for p, n in walk(start, set()):
        fn, fe = split(n)
        if lock and fe != ee:
            continue
        r = difflib.SequenceMatcher(None, en, fn).ratio()
        if r >= percent / 100:
            found.append([os.path.relpath(p, start).replace('/', '\\'), r])
    found.sort(key=lambda c: -c[1])
    out.append(found)
print(json.dumps(out))
)";

} // namespace

class TestRepair : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void thresholdIsInclusive_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("percent");
        // 7 of 10 + 10 characters match: exactly 0.7.
        QTest::newRow("0.70 at 70") << "abcdefghij"
                                    << "abcdefgxyz" << 70;
        // 9 of 13 + 13: 0.6923...
        QTest::newRow("0.69 at 70") << "abcdefghijklm"
                                    << "abcdefghixyzw" << 70;
        QTest::newRow("0.69 at 69") << "abcdefghijklm"
                                    << "abcdefghixyzw" << 69;
        QTest::newRow("chinese, live suffix") << "周杰伦 - 晴天"
                                              << "周杰伦-晴天(Live)" << 70;
        QTest::newRow("same name") << "Song A"
                                   << "Song A" << 100;
        QTest::newRow("one letter off at 100") << "Song A"
                                               << "Song B" << 100;
        QTest::newRow("nothing in common at 1") << "abc"
                                                << "xyz" << 1;
    }

    void thresholdIsInclusive()
    {
        QFETCH(QString, entry);
        QFETCH(QString, file);
        QFETCH(int, percent);
        bool ok = false;
        const QByteArray judged = python(QString::fromLatin1(RATIO_JUDGE), { entry, file }, &ok);
        QVERIFY2(ok, "the difflib judge (/usr/bin/python3) is needed");
        const double expected = judged.trimmed().toDouble();
        QCOMPARE(StringCorrelation::getTextSimilarity(entry, file), expected);

        QTemporaryDir dir;
        touch(dir.filePath(file + QStringLiteral(".mp3")));
        const MusicListing listing = MusicListing::listFolder(dir.path());
        const auto found = RepairCorrelation::findMusic(
            listing, QStringLiteral("gone\\") + entry + QStringLiteral(".mp3"), dir.path(), percent,
            false);
        // Python's own comparison decides whether the file is a candidate.
        const bool candidate = expected >= percent / 100.0;
        QCOMPARE(found.size(), candidate ? 1 : 0);
        if (candidate)
            QCOMPARE(found.first().similarity, expected);
    }

    // Candidates and their order are exactly those of a plain per-entry
    // walk, judged by Python: ties keep walk order (a folder's files before
    // its sub-folders, names in order), the lock keeps the extension, a
    // link back up the tree is not followed round, odd names are fine.
    void searchMatchesPerEntryWalk_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("lock");
        QTest::newRow("70") << 70 << false;
        QTest::newRow("70 locked") << 70 << true;
        QTest::newRow("40") << 40 << false;
        QTest::newRow("100") << 100 << false;
    }

    void searchMatchesPerEntryWalk()
    {
        QFETCH(int, percent);
        QFETCH(bool, lock);
        QTemporaryDir dir;
        const QString root = dir.path();
        for (const char *f :
             { "Song A.flac", "Song A.mp3", "b/Song A.mp3", "a/Song A.mp3", "a/deep/Song  A.MP3",
               "a/Song B.mp3", "c/周杰伦-晴天.mp3", "c/晴天.wma", ".hidden.mp3", "c/noext",
               "Zed.ogg", "a/zed.ogg", "c/Song Ä.mp3" })
            touch(root + QLatin1Char('/') + QString::fromUtf8(f));
        QVERIFY(QFile::link(root, root + QStringLiteral("/a/loop")));
        QVERIFY(QFile::link(root + QStringLiteral("/c"), root + QStringLiteral("/b/toC")));

        const QStringList entries
            = { QStringLiteral("..\\old\\Song A.mp3"), QStringLiteral("周杰伦 - 晴天.mp3"),
                QStringLiteral("zed.OGG"), QStringLiteral("noext"), QStringLiteral("E:\\x\\.mp3") };
        bool ok = false;
        const QByteArray judged = python(
            QString::fromLatin1(SEARCH_JUDGE),
            { root, QString::number(percent), lock ? QStringLiteral("1") : QStringLiteral("0"),
              QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(entries)).toJson()) },
            &ok);
        QVERIFY2(ok, "the search judge (/usr/bin/python3) is needed");
        const QJsonArray expected = QJsonDocument::fromJson(judged).array();
        QCOMPARE(expected.size(), entries.size());

        const MusicListing listing = MusicListing::listFolder(root);
        QVERIFY(listing.isComplete());
        int total = 0;
        for (int i = 0; i < entries.size(); ++i) {
            const auto found
                = RepairCorrelation::findMusic(listing, entries.at(i), root, percent, lock);
            const QJsonArray want = expected.at(i).toArray();
            QStringList wantPaths;
            for (const QJsonValue &c : want)
                wantPaths << c.toArray().at(0).toString();
            QCOMPARE(candidatePaths(found), wantPaths);
            for (int c = 0; c < found.size(); ++c)
                QCOMPARE(found.at(c).similarity, want.at(c).toArray().at(1).toDouble());
            total += int(found.size());
        }
        QVERIFY(total > 0); // the fixture gives the judge something to judge
    }

    void extensionLockAndRelativePaths_data()
    {
        QTest::addColumn<bool>("lock");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("unlocked") << false
                                  << QStringList { QStringLiteral("..\\store\\Song A.flac") };
        QTest::newRow("locked") << true << QStringList {};
    }

    void extensionLockAndRelativePaths()
    {
        QFETCH(bool, lock);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        touch(dir.filePath(QStringLiteral("store/Song A.flac")));
        QDir().mkpath(dir.filePath(QStringLiteral("lists")));
        const MusicListing listing = MusicListing::listFolder(dir.path());
        const auto found
            = RepairCorrelation::findMusic(listing, QStringLiteral("..\\old\\Song A.mp3"),
                                           dir.filePath(QStringLiteral("lists")), 70, lock);
        QCOMPARE(candidatePaths(found), expected);
        if (!found.isEmpty()) {
            QCOMPARE(found.first().similarity, 1.0);
            QCOMPARE(found.first().fullPath, dir.filePath(QStringLiteral("store/Song A.flac")));
        }
    }

    // The bounds that pass over most files never pass over a candidate: on
    // names of every kind (Chinese, non-BMP, more than 255 of one character,
    // near copies of the entries) the candidates are exactly those of every
    // file compared in turn, at thresholds from low to exact.
    void boundsKeepEveryCandidate_data()
    {
        QTest::addColumn<int>("percent");
        for (const int percent : { 1, 20, 50, 70, 85, 100 })
            QTest::newRow(qPrintable(QString::number(percent))) << percent;
    }

    void boundsKeepEveryCandidate()
    {
        QFETCH(int, percent);
        QRandomGenerator rng(percent);
        const QStringList parts { QStringLiteral("晴天"),  QStringLiteral("周杰伦"),
                                  QStringLiteral("Love"),  QStringLiteral(" - "),
                                  QStringLiteral("😀"),     QStringLiteral("𠀀"),
                                  QStringLiteral("a"),     QStringLiteral("01"),
                                  QStringLiteral("(Live)") };
        const auto name = [&] {
            QString n;
            for (int k = rng.bounded(1, 7); k > 0; --k)
                n += parts.at(rng.bounded(int(parts.size())));
            return n;
        };
        QStringList entries;
        for (int k = 0; k < 30; ++k)
            entries << name();
        entries << QString(300, QLatin1Char('a')) << QString(280, QLatin1Char('a')) + "b";
        QTemporaryDir dir;
        int made = 0;
        const auto add = [&](const QString &n) {
            if ((n + QStringLiteral(".mp3")).toUtf8().size() > 255)
                return; // longer than a file name can be
            touch(dir.filePath(QStringLiteral("d%1/").arg(made % 7) + n + QStringLiteral(".mp3")));
            ++made;
        };
        for (int k = 0; k < 300; ++k)
            add(name());
        for (const QString &e : entries) {
            add(e);
            add(e.left(e.size() - 1) + QStringLiteral("x"));
            add(e + e.left(3));
        }
        add(QString(250, QLatin1Char('a')));
        add(QString(240, QLatin1Char('a')) + QStringLiteral("b"));

        const MusicListing listing = MusicListing::listFolder(dir.path());
        QVERIFY(listing.files().size() > 300); // (equal names in one folder are one file)
        qsizetype total = 0;
        for (const QString &e : entries) {
            const QString entry = QStringLiteral("..\\gone\\") + e + QStringLiteral(".mp3");
            QList<RepairCorrelation::Candidate> plain;
            for (const MusicListing::File &f : listing.files()) {
                const double r = StringCorrelation::getTextSimilarity(e, f.name);
                if (r >= percent / 100.0)
                    plain.append(
                        { FileCorrelation::getRelativePath(f.path, dir.path()), f.path, r });
            }
            std::stable_sort(plain.begin(), plain.end(), [](const auto &x, const auto &y) {
                return x.similarity > y.similarity;
            });
            const auto found
                = RepairCorrelation::findMusic(listing, entry, dir.path(), percent, false);
            QCOMPARE(candidatePaths(found), candidatePaths(plain));
            for (qsizetype c = 0; c < found.size(); ++c)
                QCOMPARE(found.at(c).similarity, plain.at(c).similarity);
            total += found.size();
        }
        QVERIFY(total >= qsizetype(entries.size())); // each entry finds at least itself
    }

    // The listing against the QDirIterator walk it replaced: the same files
    // in the same order with byte-identical paths, the same unreadable
    // count, keepGoing asked as often, on a tree of links, a loop, hidden,
    // Chinese and non-UTF-8 names; a folder removed while the walk runs
    // and one without read permission count as unreadable.
    void listingMatchesReferenceWalk_data()
    {
        QTest::addColumn<QString>("trouble");
        QTest::addColumn<int>("bulk");
        QTest::newRow("links, loop, odd names") << QString() << 0;
        QTest::newRow("asked every 512 entries") << QString() << 1500;
        QTest::newRow("folder removed during the walk") << QStringLiteral("removed") << 1500;
        QTest::newRow("folder without read permission") << QStringLiteral("locked") << 0;
        QTest::newRow("stopped during the walk") << QStringLiteral("stop") << 1500;
    }

    void listingMatchesReferenceWalk()
    {
        QFETCH(QString, trouble);
        QFETCH(int, bulk);
        if (trouble == QLatin1String("locked") && ::geteuid() == 0)
            QSKIP("root reads every folder: no unreadable folder can be made");

        WalkResult results[2];
        for (int run = 0; run < 2; ++run) {
            QTemporaryDir dir;
            QVERIFY(dir.isValid());
            const QString root = dir.path();
            makeWalkTree(root, bulk);
            if (QTest::currentTestFailed())
                return;
            if (trouble == QLatin1String("locked")) {
                touch(root + QStringLiteral("/sub/shut/hidden.mp3"));
                QVERIFY(QFile::setPermissions(root + QStringLiteral("/sub/shut"),
                                              QFileDevice::WriteOwner));
            }
            int asked = 0;
            const std::function<bool()> keepGoing = [&] {
                ++asked;
                if (trouble == QLatin1String("removed"))
                    QDir(root + QStringLiteral("/zz")).removeRecursively();
                return trouble != QLatin1String("stop");
            };
            if (run == 0) {
                results[0] = referenceWalk(root, keepGoing);
            } else {
                const MusicListing listing = MusicListing::listFolder(root, keepGoing);
                results[1] = resultOf(listing, asked);
            }
            // Paths below the root, to compare the two runs' folders.
            for (QString &path : results[run].paths)
                path = path.mid(root.size());
            // The non-UTF-8 names cannot be removed through text.
            const QByteArray raw = QFile::encodeName(root);
            ::unlink((raw + "/caf\xe9.mp3").constData());
            ::unlink((raw + "/\xb8\xe8\xc7\xfa/in.mp3").constData());
            ::rmdir((raw + "/\xb8\xe8\xc7\xfa").constData());
            if (trouble == QLatin1String("locked"))
                QFile::setPermissions(root + QStringLiteral("/sub/shut"),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                          | QFileDevice::ExeOwner);
        }
        const WalkResult &want = results[0];
        const WalkResult &got = results[1];
        QCOMPARE(got.paths, want.paths);
        QCOMPARE(got.names, want.names);
        QCOMPARE(got.extensions, want.extensions);
        QCOMPARE(got.unreadable, want.unreadable);
        QCOMPARE(got.complete, want.complete);
        QCOMPARE(got.asked, want.asked);
        // The fixture did what it is for.
        QCOMPARE(got.complete, trouble != QLatin1String("stop"));
        if (trouble == QLatin1String("stop"))
            return;
        const auto has = [&](const QString &tail) {
            return std::any_of(got.paths.cbegin(), got.paths.cend(),
                               [&](const QString &p) { return p.endsWith(tail); });
        };
        QVERIFY(has(QStringLiteral("/.hidden.mp3")));
        QVERIFY(has(QStringLiteral("/.hidden/inside.flac")));
        QVERIFY(has(QStringLiteral("/link.mp3")));
        QVERIFY(has(QStringLiteral("/周杰伦 - 晴天.flac")));
        // Names that are not UTF-8 give no path that reaches them.
        QVERIFY(!has(QStringLiteral("/caf\ufffd.mp3")));
        QVERIFY(!has(QStringLiteral("/in.mp3")));
        QVERIFY(!has(QStringLiteral("/broken.mp3")));
        QVERIFY(!has(QStringLiteral("/pipe.mp3")));
        // sub is entered once, through "alias" or itself, and the loop
        // back up from sub/deeper is not followed.
        QCOMPARE(
            std::count_if(got.paths.cbegin(), got.paths.cend(),
                          [](const QString &p) { return p.endsWith(QLatin1String("/x.mp3")); }),
            1);
        QCOMPARE(
            std::count_if(got.paths.cbegin(), got.paths.cend(),
                          [](const QString &p) { return p.endsWith(QLatin1String("/y.ogg")); }),
            1);
        if (bulk > 0)
            QVERIFY(got.asked >= bulk / 512);
        if (trouble == QLatin1String("removed")) {
            QVERIFY(!has(QStringLiteral("/zz/last.mp3")));
            QVERIFY(got.unreadable >= 1);
        }
        if (trouble == QLatin1String("locked")) {
            QVERIFY(!has(QStringLiteral("/sub/shut/hidden.mp3")));
            QVERIFY(got.unreadable >= 1);
        }
    }

    void listingOfBadFolders_data()
    {
        QTest::addColumn<QString>("start");
        QTest::newRow("missing") << QStringLiteral("/nonexistent/cantorel/start");
        QTest::newRow("empty text") << QString();
    }

    void listingOfBadFolders()
    {
        QFETCH(QString, start);
        const MusicListing listing = MusicListing::listFolder(start);
        QVERIFY(listing.files().isEmpty());
        QCOMPARE(listing.unreadableFolders(), 1);
        QVERIFY(RepairCorrelation::findMusic(listing, QStringLiteral("a.mp3"), QStringLiteral("/"),
                                             70, false)
                    .isEmpty());
    }

    void listingStopsWhenAsked()
    {
        QTemporaryDir dir;
        for (int i = 0; i < 1200; ++i)
            touch(dir.filePath(QStringLiteral("f%1.mp3").arg(i)));
        int asked = 0;
        const MusicListing listing = MusicListing::listFolder(dir.path(), [&asked] {
            ++asked;
            return false;
        });
        QCOMPARE(asked, 1);
        QVERIFY(!listing.isComplete());
        QVERIFY(listing.files().size() < 1200);
    }

    void replaceEntriesInPlace_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("expected");
        // The second entry's text is a part of the first: only the second
        // line may change.
        QTest::newRow("m3u") << "m3u"
                             << "#EXTM3U\n#EXTINF:1,a\nmusic\\a.mp3\n  a.mp3 \n\n"
                             << 1 << "#EXTM3U\n#EXTINF:1,a\nmusic\\a.mp3\n  new\\a.mp3 \n\n";
        QTest::newRow("m3u8 first") << "m3u8"
                                    << "a.mp3\na.mp3\n"
                                    << 0 << "new\\a.mp3\na.mp3\n";
        QTest::newRow("pls") << "pls"
                             << "[playlist]\nFile2=a.mp3\nfile1= music\\a.mp3\nNumberOfEntries=2\n"
                             << 1
                             << "[playlist]\nFile2=a.mp3\nfile1= new\\a.mp3\nNumberOfEntries=2\n";
        QTest::newRow("wpl") << "wpl"
                             << "<smil><body><seq>\n<media src=\"a.mp3\"/><media "
                                "src='music\\a.mp3'/>\n</seq></body></smil>"
                             << 1
                             << "<smil><body><seq>\n<media src=\"a.mp3\"/><media "
                                "src='new\\a.mp3'/>\n</seq></body></smil>";
    }

    void replaceEntriesInPlace()
    {
        QFETCH(QString, extension);
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(QString, expected);
        QString t = text;
        QVERIFY(RepairCorrelation::replaceEntries(t, extension,
                                                  { { position, QStringLiteral("new\\a.mp3") } }));
        QCOMPARE(t, expected);
    }

    // A repaired path is written as the file writes its entries: with the
    // separator they use and, in a WPL, as XML text.
    void replaceEntriesKeepsTheFilesWriting_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("m3u with slashes") << "m3u"
                                          << "music/a.mp3\nb.mp3\n"
                                          << "new\\b.mp3"
                                          << "music/a.mp3\nnew/b.mp3\n";
        QTest::newRow("m3u with backslashes") << "m3u"
                                              << "music\\a.mp3\nb.mp3\n"
                                              << "new\\b.mp3"
                                              << "music\\a.mp3\nnew\\b.mp3\n";
        QTest::newRow("pls with slashes") << "pls"
                                          << "[playlist]\nFile1=x/a.mp3\nFile2=b.mp3\n"
                                          << "..\\y\\b.mp3"
                                          << "[playlist]\nFile1=x/a.mp3\nFile2=../y/b.mp3\n";
        QTest::newRow("wpl escapes and decodes")
            << "wpl"
            << "<seq>\n<media src=\"R&amp;B/a.mp3\"/>\n<media src=\"b.mp3\"/>\n</seq>"
            << "R&B\\<b>.mp3"
            << "<seq>\n<media src=\"R&amp;B/a.mp3\"/>\n<media "
               "src=\"R&amp;B/&lt;b&gt;.mp3\"/>\n</seq>";
    }
    void replaceEntriesKeepsTheFilesWriting()
    {
        QFETCH(QString, extension);
        QFETCH(QString, text);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QString t = text;
        QVERIFY(RepairCorrelation::replaceEntries(t, extension, { { 1, path } }));
        QCOMPARE(t, expected);
    }

    void replaceEntriesRefusesUnknownPositions_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<int>("position");
        QTest::newRow("past the end") << "m3u" << 2;
        QTest::newRow("negative") << "m3u" << -1;
        QTest::newRow("not a playlist format") << "txt" << 0;
    }

    void replaceEntriesRefusesUnknownPositions()
    {
        QFETCH(QString, extension);
        QFETCH(int, position);
        const QString text = QStringLiteral("a.mp3\nb.mp3\n");
        QString t = text;
        QVERIFY(!RepairCorrelation::replaceEntries(t, extension,
                                                   { { position, QStringLiteral("x.mp3") } }));
        QCOMPARE(t, text);
    }

    void cliRepair()
    {
        TestEnv env;
        QVERIFY(env.isValid());
        env.writeFile(QStringLiteral("lists/a.m3u"),
                      QByteArray("#EXTM3U\r\nok.mp3\r\n..\\old\\Song A.mp3\r\ngone.ogg\r\n"));
        env.writeFile(QStringLiteral("lists/ok.mp3"), "x");
        env.writeFile(QStringLiteral("store/Song A.flac"), "x");
        env.writeFile(QStringLiteral("store/Song A.mp3"), "x");
        const QString playlist = env.file(QStringLiteral("lists/a.m3u"));
        const auto r = env.cli({ QStringLiteral("repair"), playlist, QStringLiteral("--start"),
                                 env.path(), QStringLiteral("--lock-format") });
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.endsWith('\n'));
        const QJsonObject o = QJsonDocument::fromJson(r.out).object();
        QCOMPARE(o.value(QStringLiteral("playlist")).toString(), playlist);
        QCOMPARE(o.value(QStringLiteral("entries")).toInt(), 3);
        const QJsonArray missing = o.value(QStringLiteral("missing")).toArray();
        QCOMPARE(missing.size(), 2);
        const QJsonObject first = missing.at(0).toObject();
        QCOMPARE(first.value(QStringLiteral("position")).toInt(), 1);
        QCOMPARE(first.value(QStringLiteral("entry")).toString(),
                 QStringLiteral("..\\old\\Song A.mp3"));
        const QJsonArray c = first.value(QStringLiteral("candidates")).toArray();
        QCOMPARE(c.size(), 1);
        QCOMPARE(c.at(0).toObject().value(QStringLiteral("path")).toString(),
                 QStringLiteral("..\\store\\Song A.mp3"));
        QCOMPARE(c.at(0).toObject().value(QStringLiteral("similarity")).toDouble(), 1.0);
        QCOMPARE(missing.at(1).toObject().value(QStringLiteral("candidates")).toArray().size(), 0);

        // The threshold defaults to the setting.
        QCOMPARE(env.cli({ QStringLiteral("settings"), QStringLiteral("set"),
                           QStringLiteral("Similarity"), QStringLiteral("100") })
                     .exitCode,
                 0);
        env.writeFile(QStringLiteral("lists/Song Ax.mp3"), "x");
        const auto strict = env.cli({ QStringLiteral("repair"), playlist });
        QCOMPARE(strict.exitCode, 0);
        const QJsonArray none = QJsonDocument::fromJson(strict.out)
                                    .object()
                                    .value(QStringLiteral("missing"))
                                    .toArray();
        QCOMPARE(none.at(0).toObject().value(QStringLiteral("candidates")).toArray().size(), 0);
    }

    // The output is byte for byte what QJsonDocument writes for the same
    // object, with names that need escaping and ratios of every kind.
    void cliRepairJsonAsQJsonDocument()
    {
        TestEnv env;
        QVERIFY(env.isValid());
        const QStringList names { QStringLiteral("Song \"A\""), QStringLiteral("Song\\A"),
                                  QStringLiteral("Song\tA"),    QStringLiteral("Song A"),
                                  QStringLiteral("晴天 😀 A"),   QStringLiteral("Sóng Ab"),
                                  QStringLiteral("Song A (2)"), QString(QChar(1)) + "Song A" };
        for (const QString &n : names)
            env.writeFile(QStringLiteral("store/") + n + QStringLiteral(".mp3"), "x");
        env.writeFile(
            QStringLiteral("lists/a.m3u"),
            QStringLiteral("gone\\Song A.mp3\r\n晴天 😀.mp3\r\nnothing like it.mp3\r\n").toUtf8());
        const QString playlist = env.file(QStringLiteral("lists/a.m3u"));
        const auto r = env.cli({ QStringLiteral("repair"), playlist, QStringLiteral("--start"),
                                 env.path(), QStringLiteral("--threshold"), QStringLiteral("40") });
        QCOMPARE(r.exitCode, 0);

        const QStringList entries { QStringLiteral("gone\\Song A.mp3"),
                                    QStringLiteral("晴天 😀.mp3"),
                                    QStringLiteral("nothing like it.mp3") };
        const MusicListing listing = MusicListing::listFolder(env.path());
        const auto found = RepairCorrelation::findMusics(
            listing, entries, env.file(QStringLiteral("lists")), 40, false);
        QJsonArray missing;
        qsizetype total = 0;
        for (qsizetype k = 0; k < entries.size(); ++k) {
            QJsonArray candidates;
            for (const auto &c : found.at(k)) {
                candidates.append(QJsonObject { { QStringLiteral("path"), c.path },
                                                { QStringLiteral("similarity"), c.similarity } });
            }
            total += candidates.size();
            missing.append(QJsonObject { { QStringLiteral("position"), int(k) },
                                         { QStringLiteral("entry"), entries.at(k) },
                                         { QStringLiteral("candidates"), candidates } });
        }
        QVERIFY(total >= qsizetype(names.size()));
        const QJsonObject root { { QStringLiteral("playlist"), playlist },
                                 { QStringLiteral("entries"), 3 },
                                 { QStringLiteral("missing"), missing } };
        QCOMPARE(r.out, QJsonDocument(root).toJson(QJsonDocument::Compact) + '\n');
    }

    void cliRepairErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("no playlist file")
            << QStringList { QStringLiteral("repair"), QStringLiteral("/nonexistent/a.m3u") } << 1;
        QTest::newRow("no argument") << QStringList { QStringLiteral("repair") } << 2;
        QTest::newRow("threshold not a number")
            << QStringList { QStringLiteral("repair"), QStringLiteral("x.m3u"),
                             QStringLiteral("--threshold"), QStringLiteral("high") }
            << 2;
    }

    void cliRepairErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        TestEnv env;
        env.writeFile(QStringLiteral("x.m3u"), "a.mp3\n");
        QDir::setCurrent(env.path());
        const auto r = env.cli(args);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY(r.out.isEmpty());
        QVERIFY(!r.err.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRepair)
#include "tst_repair.moc"
