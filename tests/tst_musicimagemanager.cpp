// SPDX-License-Identifier: GPL-3.0-or-later
// The cover picture manager on real files: showing the five kinds, the
// delete/replace/paste/reduce/copy/export operations, save and reload, the
// close question, the search addresses. mutagen judges what was saved.
#include "databasecorrelation.h"
#include "dialogs.h"
#include "filecorrelation.h"
#include "fixtures.h"
#include "musicimagemanager.h"
#include "musicinfo.h"
#include "programfolder.h"
#include "reducepicture.h"
#include "testenv.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cmath>

#include <unistd.h>

namespace {
QJsonObject judge(const QString &path)
{
    return Fixtures::mutagen(path);
}

// "type:mime:bytes" of every picture mutagen sees, in file order.
QStringList judgePictures(const QString &path)
{
    QStringList out;
    for (const QJsonValue &v : judge(path).value(QStringLiteral("pictures")).toArray()) {
        const QJsonObject p = v.toObject();
        out << QStringLiteral("%1:%2:%3")
                   .arg(p.value(QStringLiteral("type")).toInt())
                   .arg(p.value(QStringLiteral("mime")).toString())
                   .arg(p.value(QStringLiteral("bytes")).toInt());
    }
    return out;
}

QString judgeField(const QString &path, const QString &key)
{
    const QJsonArray a
        = judge(path).value(QStringLiteral("fields")).toObject().value(key).toArray();
    return a.isEmpty() ? QString() : a.first().toString();
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString writeImage(const QString &path, int w, int h, const char *format)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(20, 120, 220));
    return image.save(path, format) ? path : QString();
}

// Catches what the manager hands to the web browser.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl &url) { urls << url; }
};
} // namespace

class TestMusicImageManager : public QObject
{
    Q_OBJECT

    QTemporaryDir m_made;
    QTemporaryDir m_bare;
    QTemporaryDir m_work;

    QString copyOf(const QString &kind, bool bare = false)
    {
        const QString ext = kind.section(QLatin1Char('_'), 0, 0);
        const QString from = (bare ? m_bare : m_made).filePath(kind + QLatin1Char('.') + ext);
        const QString to = m_work.filePath(kind + QLatin1Char('.') + ext);
        QFile::remove(to);
        if (!QFile::copy(from, to))
            return QString();
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
        return to;
    }
    static QString text(QWidget *w, const char *name)
    {
        if (auto *l = w->findChild<QLabel *>(QLatin1String(name)))
            return l->text();
        if (auto *e = w->findChild<QLineEdit *>(QLatin1String(name)))
            return e->text();
        return QStringLiteral("<missing %1>").arg(QLatin1String(name));
    }
    // Closes the manager; false when it stayed open.
    static bool closeIt(MusicImageManager *m)
    {
        m->show();
        m->close();
        return !m->isVisible();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(Fixtures::python()), "the judges need Debian's /usr/bin/python3");
        QVERIFY(Fixtures::makeMusic(m_made.path(), QStringLiteral("mp3,flac_badpic"), false));
        QVERIFY(Fixtures::makeMusic(m_bare.path(), QStringLiteral("mp3"), true));
    }
    void init() { QGuiApplication::clipboard()->clear(); }

    void showsTheFile()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        const QString file = copyOf(QStringLiteral("mp3"));
        MusicImageManager m(nullptr, file);
        QVERIFY(m.formLoaded());
        QCOMPARE(m.windowTitle(), QStringLiteral("《mp3.mp3》——音乐图片管理器"));
        QCOMPARE(text(&m, "label_type"), QStringLiteral("MP3"));
        QCOMPARE(text(&m, "label_count"), QStringLiteral("2"));
        QCOMPARE(text(&m, "label_size"), FileCorrelation::autoFileSize(QFileInfo(file).size()));
        QCOMPARE(text(&m, "labelSize_cover"), QStringLiteral("4x2"));
        QCOMPARE(text(&m, "labelSize_back"), QStringLiteral("2x3"));
        QCOMPARE(text(&m, "labelSize_icon"), QStringLiteral("-"));
        QCOMPARE(text(&m, "labelSize_disc"), QStringLiteral("-"));
        QCOMPARE(text(&m, "labelImageSize_disc"), QStringLiteral("-"));
        const qint64 cover = musicInfo::getPictureSize(m.pictures, 3);
        QCOMPARE(text(&m, "labelImageSize_cover"),
                 QString::number(cover / 1000.0, 'f', 3) + QStringLiteral(" KB"));
        QCOMPARE(text(&m, "label_imageSize"),
                 QString::number(musicInfo::getPictureSize(m.pictures) / 1000.0, 'f', 3)
                     + QStringLiteral(" KB"));
        QCOMPARE(text(&m, "lineEdit_title"), QStringLiteral("晴天 Sunny"));
        QCOMPARE(text(&m, "lineEdit_gener"), QStringLiteral("Pop"));
        const QSize none = QPixmap(ProgramFolder::resourFile(QStringLiteral("none.png"))).size();
        QVERIFY(!none.isEmpty());
        QCOMPARE(m.shownPixmap(0).size(), none);
        QCOMPARE(m.shownPixmap(1).size(), QSize(4, 2));
        QVERIFY(closeIt(&m)); // nothing changed: no question
        QCOMPARE(Dialogs::asked().size(), 0);
    }

    // Each picture fills its view (small ones are enlarged) and is centred,
    // also after the window was resized.
    void picturesFillTheirViews()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        MusicImageManager m(nullptr, copyOf(QStringLiteral("mp3")));
        auto *view = m.findChild<QGraphicsView *>(QStringLiteral("graphicsView_back"));
        QVERIFY(view);
        for (const QSize &size : { QSize(1000, 600), QSize(1300, 800) }) {
            m.resize(size);
            m.show();
            QCoreApplication::processEvents();
            const QSize vp = view->viewport()->size();
            const QGraphicsItem *item = view->scene()->items().first();
            const double factor = qMin(vp.width() / 2.0, vp.height() / 3.0); // back cover 2x3
            QCOMPARE(item->scale(), factor);
            QCOMPARE(view->sceneRect(),
                     QRectF(-std::floor((vp.width() - factor * 2) / 2),
                            -std::floor((vp.height() - factor * 3) / 2), vp.width(), vp.height()));
        }
        QVERIFY(closeIt(&m));
    }

    // A picture whose data does not decode shows the placeholder.
    void undecodablePictureShowsPlaceholder()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        MusicImageManager m(nullptr, copyOf(QStringLiteral("flac_badpic")));
        QCOMPARE(text(&m, "labelSize_cover"), QStringLiteral("-"));
        QCOMPARE(m.shownPixmap(1).size(),
                 QPixmap(ProgramFolder::resourFile(QStringLiteral("none.png"))).size());
        QCOMPARE(text(&m, "labelSize_back"), QStringLiteral("2x3"));
    }

    void deleteAsksByKind_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("left"); // pictures left
        QTest::newRow("back, yes")
            << 4 << int(QMessageBox::Yes) << QStringLiteral("确定要删除当前的封底图片吗？") << 1;
        QTest::newRow("back, no") << 4 << int(QMessageBox::No)
                                  << QStringLiteral("确定要删除当前的封底图片吗？") << 2;
        QTest::newRow("artist, none there")
            << 8 << int(QMessageBox::Yes) << QStringLiteral("确定要删除当前的艺术家图片吗？") << 2;
    }
    void deleteAsksByKind()
    {
        QFETCH(int, type);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(int, left);
        TestEnv env;
        DataBaseCorrelation::createTables();
        MusicImageManager m(nullptr, copyOf(QStringLiteral("mp3")));
        Dialogs::answer(answer);
        m.deletePicture(type);
        QCOMPARE(Dialogs::asked().size(), 1);
        QCOMPARE(Dialogs::asked().first().title, QStringLiteral("删除图片"));
        QCOMPARE(Dialogs::asked().first().text, question);
        QCOMPARE(m.pictures.size(), left);
        QCOMPARE(m.modified, left != 2);
        QCOMPARE(text(&m, "label_count"), QString::number(left));
        if (left == 1)
            QCOMPARE(text(&m, "labelSize_back"), QStringLiteral("-"));
    }

    // Replace the front cover, delete the back, then: closing asks; saving
    // writes pictures and fields, reloads, and closing no longer asks.
    void replaceDeleteSaveCycle()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        const QString file = copyOf(QStringLiteral("mp3"));
        const QString jpeg = writeImage(m_work.filePath(QStringLiteral("new.jpg")), 8, 6, "JPEG");
        auto *m = new MusicImageManager(nullptr, file);
        Dialogs::answer(QString()); // the file dialog cancelled: nothing happens
        m->replacePicture(3);
        QVERIFY(!m->modified);
        QCOMPARE(Dialogs::asked().last().title, QStringLiteral("指定封面图片"));
        Dialogs::answer(jpeg);
        m->replacePicture(3);
        QVERIFY(m->modified);
        QCOMPARE(text(m, "labelSize_cover"), QStringLiteral("8x6"));
        Dialogs::answer(int(QMessageBox::Yes));
        m->deletePicture(4);
        m->findChild<QLineEdit *>(QStringLiteral("lineEdit_title"))
            ->setText(QStringLiteral("新标题"));

        Dialogs::answer(int(QMessageBox::No));
        QVERIFY(!closeIt(m));
        QCOMPARE(Dialogs::asked().last().title, QStringLiteral("关闭窗口"));
        QCOMPARE(Dialogs::asked().last().text, QStringLiteral("是否放弃修改关闭窗口？"));

        m->saveMusicPictures();
        QCOMPARE(m->messages.last(), QStringLiteral("保存成功"));
        QVERIFY(m->isOK);
        QVERIFY(!m->modified);
        QCOMPARE(judgePictures(file),
                 QStringList { QStringLiteral("3:image/jpeg:%1").arg(QFileInfo(jpeg).size()) });
        QCOMPARE(judgeField(file, QStringLiteral("TIT2")), QStringLiteral("新标题"));
        QCOMPARE(judgeField(file, QStringLiteral("TPE1")), QStringLiteral("周杰伦"));
        QCOMPARE(text(m, "label_count"), QStringLiteral("1"));
        const int asked = int(Dialogs::asked().size());
        QVERIFY(closeIt(m));
        QCOMPARE(Dialogs::asked().size(), asked);
        delete m;
    }

    // A file that cannot be saved: no success message, and the window shows
    // what the file really holds.
    void failedSaveReloadsTheFile()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        const QString file = copyOf(QStringLiteral("mp3"), true);
        const QByteArray before = fileBytes(file);
        MusicImageManager m(nullptr, file);
        Dialogs::answer(writeImage(m_work.filePath(QStringLiteral("x.png")), 3, 3, "PNG"));
        m.replacePicture(3);
        QCOMPARE(m.pictures.size(), 1);
        m.saveMusicPictures();
        QVERIFY(!m.messages.contains(QStringLiteral("保存成功")));
        QCOMPARE(m.pictures.size(), 0);
        QVERIFY(!m.modified);
        QVERIFY(m.isOK);
        QCOMPARE(fileBytes(file), before);
        // The user is told why.
        QVERIFY(!Dialogs::asked().isEmpty());
        QCOMPARE(Dialogs::asked().last().kind, QStringLiteral("warning"));
        QCOMPARE(Dialogs::asked().last().title, QStringLiteral("保存失败"));
        QVERIFY2(Dialogs::asked().last().text.contains(QStringLiteral("文件没有标签")),
                 qPrintable(Dialogs::asked().last().text));
    }

    // On a full volume the save leaves the file byte-identical and the
    // warning gives the reason.
    void fullVolumeSaveSaysWhy()
    {
        if (geteuid() != 0)
            QSKIP("mounting a small tmpfs needs root");
        TestEnv env;
        DataBaseCorrelation::createTables();
        QTemporaryDir mnt;
        QProcess mount;
        mount.start(QStringLiteral("mount"),
                    { QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                      QStringLiteral("size=512k"), QStringLiteral("tmpfs"), mnt.path() });
        if (!mount.waitForFinished(20000) || mount.exitCode() != 0)
            QSKIP("cannot mount a tmpfs here");
        const auto unmount
            = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), { mnt.path() }); });
        const QString file = mnt.filePath(QStringLiteral("full.mp3"));
        QVERIFY(QFile::copy(copyOf(QStringLiteral("mp3")), file));
        QImage noise(150, 150, QImage::Format_RGB32);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(
                    x, y, qRgb((x * 7919 + y * 104729) % 251, (x * y) % 253, (x + 31 * y) % 256));
        const QString image = m_work.filePath(QStringLiteral("noise.png"));
        QVERIFY(noise.save(image));
        {
            QFile filler(mnt.filePath(QStringLiteral("filler")));
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(4096, 'f');
            while (filler.write(block) == block.size()) { }
        }
        const QByteArray before = fileBytes(file);
        MusicImageManager m(nullptr, file);
        Dialogs::answer(image);
        m.replacePicture(3);
        m.saveMusicPictures();
        QVERIFY(!m.messages.contains(QStringLiteral("保存成功")));
        QCOMPARE(fileBytes(file), before);
        QCOMPARE(Dialogs::asked().last().kind, QStringLiteral("warning"));
        QVERIFY2(Dialogs::asked().last().text.contains(QStringLiteral("磁盘空间不足")),
                 qPrintable(Dialogs::asked().last().text));
    }

    void reloadAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(QMessageBox::Yes);
        QTest::newRow("no") << int(QMessageBox::No);
    }
    void reloadAsks()
    {
        QFETCH(int, answer);
        TestEnv env;
        DataBaseCorrelation::createTables();
        MusicImageManager m(nullptr, copyOf(QStringLiteral("mp3")));
        Dialogs::answer(int(QMessageBox::Yes));
        m.deletePicture(3);
        Dialogs::answer(answer);
        m.reloadMusicPictures();
        QCOMPARE(Dialogs::asked().last().text,
                 QStringLiteral("确定要放弃当前修改重新加载音乐信息吗？"));
        const bool yes = answer == int(QMessageBox::Yes);
        QCOMPARE(m.pictures.size(), yes ? 2 : 1);
        QCOMPARE(m.modified, !yes);
        QCOMPARE(text(&m, "labelSize_cover"), yes ? QStringLiteral("4x2") : QStringLiteral("-"));
    }

    // A copied screen shot pasted as the disc picture is stored as PNG; an
    // empty clipboard changes nothing.
    void pasteStoresPng()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        const QString file = copyOf(QStringLiteral("mp3"));
        MusicImageManager m(nullptr, file);
        m.pastePicture(6);
        QVERIFY(!m.modified);
        QCOMPARE(m.pictures.size(), 2);
        QImage shot(5, 4, QImage::Format_RGB32);
        shot.fill(Qt::red);
        QGuiApplication::clipboard()->setImage(shot);
        m.pastePicture(6);
        QVERIFY(m.modified);
        const auto disc = musicInfo::getPicture_type(m.pictures, 6, 1);
        QVERIFY(disc);
        QCOMPARE(disc->mime, QStringLiteral("image/png"));
        QVERIFY(disc->data.startsWith("\x89PNG"));
        QCOMPARE(text(&m, "labelSize_disc"), QStringLiteral("5x4"));
        m.saveMusicPictures();
        QVERIFY(
            judgePictures(file).contains(QStringLiteral("6:image/png:%1").arg(disc->data.size())));
        // Closing clears the temporary files the paste made.
        QVERIFY(!QDir(FileCorrelation::getTemporarilyFolder()).entryList(QDir::Files).isEmpty());
        QVERIFY(closeIt(&m));
        QVERIFY(QDir(FileCorrelation::getTemporarilyFolder()).entryList(QDir::Files).isEmpty());
    }

    void copyPutsTheImageOnTheClipboard()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        MusicImageManager m(nullptr, copyOf(QStringLiteral("mp3")));
        m.copyPicture(8); // no artist picture: nothing
        QVERIFY(m.messages.isEmpty());
        QVERIFY(QGuiApplication::clipboard()->image().isNull());
        m.copyPicture(4);
        QCOMPARE(m.messages, QStringList { QStringLiteral("已将封底图片复制到剪贴板中") });
        QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(2, 3));
    }

    void exportWritesThePicture_data()
    {
        QTest::addColumn<bool>("transparent");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("message");
        QTest::newRow("png") << false << QStringLiteral("png")
                             << QStringLiteral("已成功导出封面图片！");
        QTest::newRow("opaque as jpg")
            << false << QStringLiteral("jpg") << QStringLiteral("已成功导出封面图片！");
        QTest::newRow("bmp") << false << QStringLiteral("bmp")
                             << QStringLiteral("已成功导出封面图片！");
        QTest::newRow("transparent as jpg")
            << true << QStringLiteral("jpg")
            << QStringLiteral("保存图片出错！透明图片不能保存为 JPEG");
    }
    void exportWritesThePicture()
    {
        QFETCH(bool, transparent);
        QFETCH(QString, ext);
        QFETCH(QString, message);
        TestEnv env;
        DataBaseCorrelation::createTables();
        MusicImageManager m(nullptr, copyOf(QStringLiteral("mp3")));
        if (transparent) {
            QImage image(6, 6, QImage::Format_ARGB32);
            image.fill(QColor(0, 0, 0, 0));
            const QString png = m_work.filePath(QStringLiteral("alpha.png"));
            QVERIFY(image.save(png, "PNG"));
            Dialogs::answer(png);
            m.replacePicture(3);
        }
        const QString target = m_work.filePath(QStringLiteral("out.") + ext);
        QFile::remove(target);
        Dialogs::answer(target);
        m.exportPicture(3);
        QCOMPARE(Dialogs::asked().last().title, QStringLiteral("指定导出位置及文件名"));
        QCOMPARE(Dialogs::asked().last().text,
                 QFileInfo(m.path).absolutePath() + QStringLiteral("/《晴天 Sunny》封面图片.png"));
        QCOMPARE(m.messages.last(), message);
        QCOMPARE(QFileInfo::exists(target), !transparent);
        if (!transparent)
            QCOMPARE(QImage(target).size(), QSize(4, 2));
    }

    // The proposal takes the title from the line edit and the picture's own
    // extension; a separator in the title does not lead to another folder.
    void exportProposal_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("proposal");
        QTest::newRow("jpeg cover")
            << QStringLiteral("title") << QStringLiteral("《title》封面图片.jpg");
        QTest::newRow("separator in title")
            << QStringLiteral("AC/DC") << QStringLiteral("《AC_DC》封面图片.jpg");
    }
    void exportProposal()
    {
        QFETCH(QString, title);
        QFETCH(QString, proposal);
        TestEnv env;
        DataBaseCorrelation::createTables();
        MusicImageManager m(nullptr, copyOf(QStringLiteral("mp3")));
        Dialogs::answer(writeImage(m_work.filePath(QStringLiteral("c.jpg")), 4, 4, "JPEG"));
        m.replacePicture(3);
        m.findChild<QLineEdit *>(QStringLiteral("lineEdit_title"))->setText(title);
        Dialogs::answer(QString()); // cancelled
        m.exportPicture(3);
        const QString folder = QFileInfo(m.path).absolutePath();
        QCOMPARE(Dialogs::asked().last().text, folder + QLatin1Char('/') + proposal);
        m.exportPicture(8); // no artist picture: no dialog
        QCOMPARE(Dialogs::asked().last().text, folder + QLatin1Char('/') + proposal);

        // The real dialog shows the music's folder and the proposed name.
        Dialogs::setScripted(false);
        QString shownFolder;
        QString shownName;
        int polls = 0;
        std::function<void()> look = [&] {
            auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!d || !d->isVisible()) {
                if (++polls < 500)
                    QTimer::singleShot(10, look);
                return;
            }
            shownFolder = d->directory().absolutePath();
            if (auto *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                shownName = edit->text();
            d->reject();
        };
        QTimer::singleShot(10, look);
        m.exportPicture(3);
        Dialogs::setScripted(true);
        QCOMPARE(shownFolder, folder);
        QCOMPARE(shownName, proposal);
    }

    void reduceThroughTheDialog_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }
    void reduceThroughTheDialog()
    {
        QFETCH(bool, confirm);
        TestEnv env;
        DataBaseCorrelation::createTables();
        MusicImageManager m(nullptr, copyOf(QStringLiteral("mp3")));
        const MusicPicture cover = *musicInfo::getPicture_type(m.pictures, 3, 1);
        Dialogs::handleNextDialog([confirm](QDialog *d) {
            auto *r = qobject_cast<ReducePicture *>(d);
            r->spinBox_pixelWidth->setValue(2);
            r->spinBox_pixelHeight->setValue(2);
            if (confirm)
                r->reduceOK();
            return confirm ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        m.reducePicture(3);
        const MusicPicture now = *musicInfo::getPicture_type(m.pictures, 3, 1);
        QCOMPARE(m.modified, confirm);
        if (confirm) {
            QCOMPARE(QSize(int(now.width), int(now.height)), QSize(2, 1));
            QCOMPARE(text(&m, "labelSize_cover"), QStringLiteral("2x1"));
        } else {
            QCOMPARE(now, cover);
        }
    }

    // Each service's search page with "title artist", percent-encoded.
    void searchOpensTheServicePage_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QByteArray>("url");
        QTest::newRow("bing") << 6 << QStringLiteral("必应图库")
                              << QByteArray("https://cn.bing.com/images/search?first=1&q="
                                            "%E6%99%B4%E5%A4%A9%20Sunny%20A%26B%23%2B");
        QTest::newRow("kugou fragment") << 0 << QStringLiteral("酷狗音乐")
                                        << QByteArray("https://www.kugou.com/yy/html/search.html"
                                                      "#searchType=song&searchKeyWord="
                                                      "%E6%99%B4%E5%A4%A9%20Sunny%20A%26B%23%2B");
    }
    void searchOpensTheServicePage()
    {
        QFETCH(int, index);
        QFETCH(QString, label);
        QFETCH(QByteArray, url);
        TestEnv env;
        DataBaseCorrelation::createTables();
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        MusicImageManager m(nullptr, copyOf(QStringLiteral("mp3")));
        m.findChild<QLineEdit *>(QStringLiteral("lineEdit_artist"))
            ->setText(QStringLiteral("A&B#+"));
        const QList<QAction *> actions = m.searchMenu()->actions();
        QCOMPARE(actions.size(), 7);
        QCOMPARE(actions.at(index)->text(), label);
        QVERIFY(!actions.at(index)->icon().isNull());
        actions.at(index)->trigger();
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(catcher.urls.size(), 1);
        QCOMPARE(catcher.urls.first().toEncoded(), url);
        QCOMPARE(
            m.messages.last(),
            QStringLiteral("已在浏览器中搜索音乐的相关图片，将合适的图片复制后用粘贴可快速添加。"));
    }

    // The opener's view: isOK is true after a save.
    void openManagerReportsASave_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("saved") << true;
        QTest::newRow("closed") << false;
    }
    void openManagerReportsASave()
    {
        QFETCH(bool, save);
        TestEnv env;
        DataBaseCorrelation::createTables();
        Dialogs::handleNextDialog([save](QDialog *d) {
            if (save)
                qobject_cast<MusicImageManager *>(d)->saveMusicPictures();
            return 0;
        });
        QCOMPARE(MusicImageManager::openManager(nullptr, copyOf(QStringLiteral("mp3"))), save);
    }
};

QTEST_MAIN(TestMusicImageManager)
#include "tst_musicimagemanager.moc"
