// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's row model without widgets: its path index and every list
// command's plan, over row layouts with moved, removed and repeated rows.
#include "editorrows.h"
#include "testenv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QtTest>

#include <memory>
#include <vector>

using Rows = QList<int>;

namespace {

// Rows of paths "/m/<name>"; names starting with "!" are missing files,
// "T=<title>" after a colon gives the row's shown title.
EditorRows makeRows(const QStringList &described)
{
    EditorRows rows;
    std::vector<EditorRow> made;
    for (const QString &item : described) {
        const QStringList parts = item.split(QLatin1Char(':'));
        EditorRow r;
        QString name = parts.at(0);
        if (name.startsWith(QLatin1Char('!'))) {
            r.status = EditorRow::INT_STATUS_MISSING;
            name.remove(0, 1);
        }
        r.path = QStringLiteral("/m/") + name;
        r.diskName = name;
        if (parts.size() > 1) {
            r.facts.title = parts.at(1);
            r.facts.readable = true;
            r.factsShown = true;
        }
        made.push_back(r);
    }
    rows.insert(0, std::move(made));
    return rows;
}

QStringList names(const EditorRows &rows)
{
    QStringList out;
    for (int r = 0; r < rows.count(); ++r)
        out << rows.at(r).diskName;
    return out;
}

// Applies a layout change to fresh rows, as the view would make it.
void layout(EditorRows &rows, const QString &how)
{
    if (how == QLatin1String("as made"))
        return;
    QList<quint32> ids;
    for (int r = 0; r < rows.count(); ++r)
        ids << rows.at(r).id;
    if (how == QLatin1String("moved")) {
        // The last row taken to the top.
        ids.prepend(ids.takeLast());
    } else if (how == QLatin1String("removed")) {
        // The second row taken out of the view.
        ids.removeAt(1);
    } else if (how == QLatin1String("reversed")) {
        std::reverse(ids.begin(), ids.end());
    }
    rows.setOrder(ids);
}

} // namespace

class TestEditorRows : public QObject
{
    Q_OBJECT

private slots:
    void indexFollowsChanges_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<Rows>("rowsOfB");
        QTest::newRow("as made") << "as made" << QStringList { "a", "b", "c", "b", "d" }
                                 << Rows { 1, 3 };
        QTest::newRow("moved") << "moved" << QStringList { "d", "a", "b", "c", "b" }
                               << Rows { 2, 4 };
        QTest::newRow("removed") << "removed" << QStringList { "a", "c", "b", "d" } << Rows { 2 };
        QTest::newRow("reversed") << "reversed" << QStringList { "d", "b", "c", "b", "a" }
                                  << Rows { 1, 3 };
    }

    void indexFollowsChanges()
    {
        QFETCH(QString, layout);
        QFETCH(QStringList, expected);
        QFETCH(Rows, rowsOfB);
        EditorRows rows = makeRows({ "a", "b", "c", "b", "d" });
        ::layout(rows, layout);
        QCOMPARE(names(rows), expected);
        QCOMPARE(rows.rowsOf(QStringLiteral("/m/b")), rowsOfB);
        for (int r = 0; r < rows.count(); ++r) {
            QCOMPARE(rows.rowOfId(rows.at(r).id), r);
            QVERIFY(rows.rowsOf(rows.at(r).path).contains(r));
        }
        // Every removed row is gone from the index too.
        if (layout == QLatin1String("removed"))
            QCOMPARE(rows.rowOfId(2), -1);
    }

    void commands_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("command");
        QTest::addColumn<Rows>("group");
        QTest::addColumn<QStringList>("expected");
        // Rows: titles given so the title sort has something to sort; the
        // music "b" stands twice, "x" is missing.
        const struct
        {
            const char *layout;
            QStringList names; // the order after the layout
        } layouts[] = {
            { "as made", { "a", "b", "x", "b", "c" } },
            { "moved", { "c", "a", "b", "x", "b" } },
            { "removed", { "a", "x", "b", "c" } },
        };
        for (const auto &l : layouts) {
            const QString name = QString::fromLatin1(l.layout);
            QStringList sortedTitle = l.names;
            // Titles: a->3, b->1, c->2, x->(none). Stable: ties keep order.
            const auto rank = [](const QString &n) {
                return n == QLatin1String("x") ? 0
                    : n == QLatin1String("b")  ? 1
                    : n == QLatin1String("c")  ? 2
                                               : 3;
            };
            std::stable_sort(sortedTitle.begin(), sortedTitle.end(),
                             [&](const QString &p, const QString &q) { return rank(p) < rank(q); });
            QTest::newRow(qPrintable(name + QStringLiteral(": sort by title")))
                << name << "sort title" << Rows {} << sortedTitle;
            QStringList reversed = l.names;
            std::reverse(reversed.begin(), reversed.end());
            QTest::newRow(qPrintable(name + QStringLiteral(": reverse")))
                << name << "reverse" << Rows {} << reversed;
            QStringList noRepeats;
            for (const QString &n : l.names) {
                if (!noRepeats.contains(n))
                    noRepeats << n;
            }
            QTest::newRow(qPrintable(name + QStringLiteral(": delete repeats")))
                << name << "delete repeats" << Rows {} << noRepeats;
            QStringList present = l.names;
            present.removeAll(QStringLiteral("x"));
            QTest::newRow(qPrintable(name + QStringLiteral(": delete missing")))
                << name << "delete missing" << Rows {} << present;
        }
        // A group sorts among its own places; the others stay.
        QTest::newRow("as made: sort rows 0, 2, 4 by name desc")
            << "as made"
            << "sort name desc" << Rows { 4, 0, 2 } << QStringList { "x", "b", "c", "b", "a" };
        QTest::newRow("as made: reverse rows 1, 2")
            << "as made"
            << "reverse" << Rows { 1, 2 } << QStringList { "a", "x", "b", "b", "c" };
        QTest::newRow("as made: one row selected sorts all")
            << "as made"
            << "sort name desc" << Rows { 2 } << QStringList { "x", "c", "b", "b", "a" };
        QTest::newRow("moved: delete rows 0 and 4")
            << "moved"
            << "delete" << Rows { 4, 0, 0 } << QStringList { "a", "b", "x" };
    }

    void commands()
    {
        QFETCH(QString, layout);
        QFETCH(QString, command);
        QFETCH(Rows, group);
        QFETCH(QStringList, expected);
        EditorRows rows = makeRows({ "a:3", "b:1", "!x", "b:1", "c:2" });
        ::layout(rows, layout);
        if (command == QLatin1String("sort title")) {
            QVERIFY(rows.permute(rows.sortOrder(EditorRows::Title, false, group)));
        } else if (command == QLatin1String("sort name desc")) {
            QVERIFY(rows.permute(rows.sortOrder(EditorRows::FileName, true, group)));
        } else if (command == QLatin1String("reverse")) {
            QVERIFY(rows.permute(rows.reverseOrder(group)));
        } else if (command == QLatin1String("delete repeats")) {
            rows.remove(rows.repeatedRows());
        } else if (command == QLatin1String("delete missing")) {
            rows.remove(rows.missingRows());
        } else if (command == QLatin1String("delete")) {
            QCOMPARE(rows.remove(group), int(QSet<int>(group.cbegin(), group.cend()).size()));
        }
        QCOMPARE(names(rows), expected);
        // The index agrees with the rows after every command.
        for (int r = 0; r < rows.count(); ++r)
            QVERIFY(rows.rowsOf(rows.at(r).path).contains(r));
        int indexed = 0;
        for (const char *n : { "a", "b", "c", "x" })
            indexed += int(rows.rowsOf(QStringLiteral("/m/") + QLatin1String(n)).size());
        QCOMPARE(indexed, rows.count());
    }

    void badPermutationChangesNothing_data()
    {
        QTest::addColumn<Rows>("order");
        QTest::newRow("short") << Rows { 0, 1 };
        QTest::newRow("repeat") << Rows { 0, 0, 2 };
        QTest::newRow("out of range") << Rows { 0, 1, 3 };
    }

    void badPermutationChangesNothing()
    {
        QFETCH(Rows, order);
        EditorRows rows = makeRows({ "a", "b", "c" });
        QVERIFY(!rows.permute(order));
        QCOMPARE(names(rows), (QStringList { "a", "b", "c" }));
    }

    void tagsReachEveryRowOfTheMusic()
    {
        EditorRows rows = makeRows({ "a", "b", "c", "b" });
        layout(rows, QStringLiteral("moved")); // b a b c
        MusicFacts f;
        f.readable = true;
        f.title = QStringLiteral("Song");
        QCOMPARE(rows.setFacts(QStringLiteral("/m/b"), f), (Rows { 0, 2 }));
        QVERIFY(rows.at(0).factsShown && rows.at(2).factsShown);
        QVERIFY(!rows.at(1).factsShown);
        QCOMPARE(EditorRows::text(rows.at(2), EditorRows::Title), QStringLiteral("Song"));
        QVERIFY(rows.factsOf(QStringLiteral("/m/b")));
        QVERIFY(!rows.factsOf(QStringLiteral("/m/a")));
        QCOMPARE(rows.setField(QStringLiteral("/m/b"), 2, QStringLiteral("Me")), (Rows { 0, 2 }));
        QCOMPARE(rows.at(0).facts.artist, QStringLiteral("Me"));
        rows.forgetFacts(QStringLiteral("/m/b"));
        QVERIFY(!rows.factsOf(QStringLiteral("/m/b")));
        // A path no row holds changes nothing.
        QVERIFY(rows.setFacts(QStringLiteral("/m/zzz"), f).isEmpty());
    }

    void renameMovesEveryRow()
    {
        EditorRows rows = makeRows({ "a.mp3", "b.mp3", "a.mp3" });
        QCOMPARE(rows.movePath(QStringLiteral("/m/a.mp3"), QStringLiteral("/m/01 a.mp3")),
                 (Rows { 0, 2 }));
        QCOMPARE(rows.at(2).path, QStringLiteral("/m/01 a.mp3"));
        QCOMPARE(rows.at(2).diskName, QStringLiteral("01 a.mp3"));
        QVERIFY(rows.rowsOf(QStringLiteral("/m/a.mp3")).isEmpty());
        QCOMPARE(rows.rowsOf(QStringLiteral("/m/01 a.mp3")), (Rows { 0, 2 }));
        // Onto a path that already has rows: both sets are found under it.
        QCOMPARE(rows.movePath(QStringLiteral("/m/b.mp3"), QStringLiteral("/m/01 a.mp3")),
                 (Rows { 1 }));
        QCOMPARE(rows.rowsOf(QStringLiteral("/m/01 a.mp3")), (Rows { 0, 1, 2 }));
    }

    void prefixPlan_data()
    {
        QTest::addColumn<QStringList>("described");
        QTest::addColumn<bool>("add");
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("fill");
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("targets"); // "row>name"
        QTest::newRow("add, width from count")
            << QStringList { "x.mp3", "07 y.mp3", "z.mp3" } << true << 1 << true << 0
            << QStringList { "0>1 x.mp3", "1>2 y.mp3", "2>3 z.mp3" };
        QTest::newRow("add, width 3, start 9")
            << QStringList { "x.mp3", "y.mp3" } << true << 9 << true << 3
            << QStringList { "0>009 x.mp3", "1>010 y.mp3" };
        QTest::newRow("add without fill") << QStringList { "x.mp3", "y.mp3" } << true << 1 << false
                                          << 3 << QStringList { "0>1 x.mp3", "1>2 y.mp3" };
        QTest::newRow("right already, missing and repeated rows ask nothing")
            << QStringList { "1 x.mp3", "!m.mp3", "y.mp3", "y.mp3" } << true << 1 << true << 1
            << QStringList { "2>3 y.mp3" };
        QTest::newRow("remove") << QStringList { "03 x.mp3", "y.mp3", "12  z.mp3" } << false << 1
                                << true << 0 << QStringList { "0>x.mp3", "2>z.mp3" };
    }

    void prefixPlan()
    {
        QFETCH(QStringList, described);
        QFETCH(bool, add);
        QFETCH(int, start);
        QFETCH(bool, fill);
        QFETCH(int, width);
        QFETCH(QStringList, targets);
        const EditorRows rows = makeRows(described);
        QStringList got;
        for (const EditorRows::Rename &r : rows.prefixPlan(add, start, fill, width)) {
            QCOMPARE(r.from, rows.at(r.row).path);
            got << QStringLiteral("%1>%2").arg(r.row).arg(r.to.mid(3));
        }
        QCOMPARE(got, targets);
    }

    void rowFromDisk()
    {
        TestEnv env;
        const QString file = env.writeFile(QStringLiteral("music/Song.mp3"), QByteArray(1500, 'x'));
        const EditorRow present = EditorRows::fromDisk(file);
        QCOMPARE(present.status, EditorRow::INT_STATUS_OK);
        QCOMPARE(present.size, qint64(1500));
        QCOMPARE(present.diskName, QStringLiteral("Song.mp3"));
        QCOMPARE(present.typeText(), QStringLiteral("MP3"));
        QVERIFY(present.modified > 0.0);
        QVERIFY(!EditorRows::text(present, EditorRows::Modified).isEmpty());
        const EditorRow missing = EditorRows::fromDisk(env.file(QStringLiteral("music/gone.flac")));
        QCOMPARE(missing.status, EditorRow::INT_STATUS_MISSING);
        QCOMPARE(missing.size, qint64(0));
        QVERIFY(EditorRows::text(missing, EditorRows::Size).isEmpty());
        QCOMPARE(missing.typeText(), QStringLiteral("FLAC"));
    }

    // The facts of a row are those the file system reports through Qt's own
    // file information (times to the millisecond), links followed; what is
    // no regular file counts as missing.
    void rowFromDiskAgreesWithFileInfo_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("file") << "file";
        QTest::newRow("link to a file") << "link";
        QTest::newRow("folder") << "folder";
        QTest::newRow("dangling link") << "dangling";
    }
    void rowFromDiskAgreesWithFileInfo()
    {
        QFETCH(QString, kind);
        TestEnv env;
        const QString file = env.writeFile(QStringLiteral("music/a.mp3"), QByteArray(777, 'x'));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::fromMSecsSinceEpoch(1234567890123),
                                  QFileDevice::FileModificationTime));
        }
        QString path = file;
        if (kind == QLatin1String("link")) {
            path = env.file(QStringLiteral("music/link.mp3"));
            QVERIFY(QFile::link(file, path));
        } else if (kind == QLatin1String("folder")) {
            path = env.file(QStringLiteral("music/folder.mp3"));
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("dangling")) {
            path = env.file(QStringLiteral("music/dangling.mp3"));
            QVERIFY(QFile::link(env.file(QStringLiteral("music/gone.mp3")), path));
        }
        const EditorRow row = EditorRows::fromDisk(path);
        const QFileInfo info(path);
        if (!info.isFile()) {
            QCOMPARE(row.status, EditorRow::INT_STATUS_MISSING);
            QCOMPARE(row.size, qint64(0));
            QCOMPARE(row.modified, 0.0);
            return;
        }
        QCOMPARE(row.status, EditorRow::INT_STATUS_OK);
        QCOMPARE(row.size, info.size());
        QCOMPARE(row.modified, double(info.lastModified().toMSecsSinceEpoch()) / 1000.0);
        QCOMPARE(row.modified, 1234567890.123);
        QDateTime created = info.birthTime();
        if (!created.isValid())
            created = info.metadataChangeTime();
        QCOMPARE(row.created, double(created.toMSecsSinceEpoch()) / 1000.0);
    }

    // The date columns show the local day of each moment, also right at
    // the changes to and from summer time and in zones whose offset is no
    // whole hour. Each zone is looked at in a thread of its own: the day
    // texts keep what they looked up for a few seconds, per thread.
    void dayTextsInTimeZones_data()
    {
        QTest::addColumn<QString>("zone");
        for (const char *zone : { "Europe/Berlin", "America/New_York", "Asia/Kathmandu",
                                  "Australia/Lord_Howe", "Pacific/Chatham", "UTC" })
            QTest::newRow(zone) << QString::fromLatin1(zone);
    }
    void dayTextsInTimeZones()
    {
        QFETCH(QString, zone);
        if (!QFile::exists(QStringLiteral("/usr/share/zoneinfo/") + zone))
            QSKIP("the time zone database is not installed");
        const QByteArray oldZone = qgetenv("TZ");
        qputenv("TZ", zone.toLatin1());
        // Every quarter of an hour through the days around both changes of
        // 2026 in the northern and the southern half of the world, and a
        // few moments far apart.
        QList<qint64> moments;
        for (const char *day : { "2026-03-27T00:00:00Z", "2026-04-03T12:00:00Z",
                                 "2026-09-25T00:00:00Z", "2026-10-23T00:00:00Z" }) {
            const qint64 from
                = QDateTime::fromString(QString::fromLatin1(day), Qt::ISODate).toMSecsSinceEpoch();
            for (qint64 t = from; t < from + 4 * 86400000LL; t += 7 * 60 * 1000 + 1)
                moments << t;
        }
        moments << 1000 << 86399999 << 1234567890123 << 4102444800000;
        QStringList got;
        QStringList expected;
        std::unique_ptr<QThread> worker(QThread::create([&] {
            for (qint64 ms : std::as_const(moments)) {
                EditorRow row;
                row.created = double(ms) / 1000.0;
                got << EditorRows::text(row, EditorRows::Created);
                expected << QDateTime::fromMSecsSinceEpoch(qint64(row.created * 1000.0))
                                .toLocalTime()
                                .toString(QStringLiteral("yyyy-MM-dd"));
            }
        }));
        worker->start();
        worker->wait();
        if (oldZone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", oldZone);
        QCOMPARE(got.size(), moments.size());
        for (qsizetype i = 0; i < moments.size(); ++i) {
            if (got.at(i) != expected.at(i))
                QFAIL(qPrintable(QStringLiteral("%1 ms: %2, expected %3")
                                     .arg(moments.at(i))
                                     .arg(got.at(i), expected.at(i))));
        }
    }
};

QTEST_MAIN(TestEditorRows)
#include "tst_editorrows.moc"
