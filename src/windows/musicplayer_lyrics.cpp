// SPDX-License-Identifier: GPL-3.0-or-later
// The player's lyrics: the display bar kept in step with the position, and
// the lyrics commands (local search, open, paste, write, remove).
#include "musicplayer.h"

#include "audiomixer.h"
#include "charbycharlyricsdisplay.h"
#include "clipboardcorrelation.h"
#include "dialogs.h"
#include "filecorrelation.h"
#include "locallyrics.h"
#include "lyricsmanager.h"
#include "musiclyrics.h"
#include "progresswindow.h"

#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTimer>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

// ---- the lyrics bar ----

void MusicPlayer::setLyricsText(const QString &text)
{
    plainTextEdit_lyrics->setPlainText(text);
}

void MusicPlayer::changeDisplayLyrics()
{
    if (!m_formLoaded)
        return;
    const QString text = plainTextEdit_lyrics->toPlainText();
    LyricsManager lyrics(text);
    if (lyrics.isLyriesPlainText()) {
        QStringList lines = LyricsManager::splitLines(text).mid(0, 3);
        while (lines.size() < 3)
            lines << QString();
        m_lyricsTimer->stop();
        graphicsView->displayLyrics(lines, 0);
        return;
    }
    const QList<LyricsRow> rows = lyrics.expendLyrics_datas().rows;
    m_lyricsTimer->stop();
    const QStringList parts = currentTime.split(QLatin1Char(':'));
    const double seconds
        = parts.size() == 2 ? LyricsManager::getLyriesTime(parts.at(0), parts.at(1)) : 0.0;
    double remaining = graphicsView->changeLyrics(rows, seconds, musicLength);
    if (playMode == 1) {
        if (!(remaining > 0))
            remaining = FLOAT_LYRICS_FALLBACK_S;
        // Far-off times (a tag like [99999:00]) must not overflow the timer.
        const double ms
            = std::min(std::round(remaining * 1000.0), double(std::numeric_limits<int>::max()));
        m_lyricsTimer->start(int(ms));
    } else if (playMode == 2) {
        graphicsView->pause();
    }
}

void MusicPlayer::onChangeLyrics()
{
    changeDisplayLyrics();
    isSave = true;
}

// ---- writing into the music ----

MusicPlayer::Release MusicPlayer::releaseMusic()
{
    Release release;
    release.playMode = playMode;
    release.position = position();
    m_mixer->unload();
    return release;
}

void MusicPlayer::restoreMusic(const Release &release)
{
    if (release.playMode == 0)
        return;
    if (!startCurrentMusic(release.position / 1000.0)) {
        // The file no longer plays (or cannot seek) after the write.
        qWarning().noquote() << "MusicPlayer: cannot resume" << currentMusic << "after writing it";
        m_mixer->unload();
        stopMusic();
        return;
    }
    jumpLength = m_mixer->landedAt(release.position / 1000.0) * 1000.0;
    if (release.playMode == 2)
        m_mixer->pause();
}

void MusicPlayer::askSaveLyrics()
{
    if (!isSave || currentMusic.isEmpty())
        return;
    if (Dialogs::question(this, tr("保存歌词"), tr("当前歌词已修改，是否要保存写入音乐？"),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes)
        saveLyricsToMusic();
}

void MusicPlayer::saveLyricsToMusic()
{
    isSave = false;
    const QString text = plainTextEdit_lyrics->toPlainText();
    const Release release = releaseMusic();
    QString why;
    const QString lan = QStringLiteral("chi");
    const std::optional<bool> saved = currentLyriceType == 0
        ? musicLyrics::saveLyrics(currentMusic, std::nullopt, text, lan, &why)
        : musicLyrics::saveLyrics(currentMusic, text, std::nullopt, lan, &why);
    restoreMusic(release);
    if (!saved.value_or(false)) {
        qWarning().noquote() << "MusicPlayer: the lyrics of" << currentMusic
                             << "were not saved:" << why;
        Dialogs::warning(this, tr("保存歌词"),
                         tr("歌词保存失败，音乐文件保持原样！") + QLatin1Char('\n')
                             + (why.isEmpty() ? tr("这种格式不能保存歌词") : why));
    }
}

void MusicPlayer::saveMusicLyrics()
{
    if (!m_formLoaded || currentMusic.isEmpty())
        return;
    const QString text = plainTextEdit_lyrics->toPlainText();
    const LyricsManager lyrics(text);
    if (lyrics.isLyriesPlainText() || !lyrics.other().isEmpty()) {
        if (Dialogs::question(this, tr("写入歌词"),
                              tr("当前歌词仍存在无标签内容，是否仍继续写入音乐？")
                                  + QLatin1Char('\n') + STR_AD_INFORMATION,
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
            return;
    }
    const Release release = releaseMusic();
    QString why;
    const std::optional<bool> saved
        = musicLyrics::saveLyrics(currentMusic, std::nullopt, text, QStringLiteral("chi"), &why);
    restoreMusic(release);
    if (saved.value_or(false)) {
        Dialogs::information(this, tr("写入歌词"),
                             tr("歌词保存成功！") + QLatin1Char('\n') + STR_AD_INFORMATION);
        isSave = false;
    } else {
        Dialogs::warning(this, tr("写入歌词"),
                         tr("歌词保存失败！") + QLatin1Char('\n')
                             + (why.isEmpty() ? tr("这种格式不能保存歌词") : why)
                             + QLatin1Char('\n') + STR_AD_INFORMATION);
    }
}

void MusicPlayer::clearMusicLyrics()
{
    if (!m_formLoaded || currentMusic.isEmpty())
        return;
    if (Dialogs::question(
            this, tr("清除音乐歌词"),
            tr("确定要清除当前音乐的内嵌歌词吗！\n注意是直接真正的清除歌词，清除后无法恢复！"),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel)
        != QMessageBox::Ok)
        return;
    const Release release = releaseMusic();
    QString why;
    const bool removed = musicLyrics::removeLyrics(currentMusic, &why);
    restoreMusic(release);
    if (removed) {
        setLyricsText(QString());
        isSave = false;
        Dialogs::information(this, tr("清除歌词"),
                             tr("已成功清除当前音乐的内嵌歌词！") + QLatin1Char('\n')
                                 + STR_AD_INFORMATION);
    } else {
        // The editor keeps its text and its modified state.
        Dialogs::warning(this, tr("清除歌词"),
                         tr("清除当前音乐的内嵌歌词失败！") + QLatin1Char('\n') + why
                             + QLatin1Char('\n') + STR_AD_INFORMATION);
    }
}

// ---- loading lyrics into the editor ----

void MusicPlayer::searchLocalLyrics()
{
    if (!m_formLoaded || currentMusic.isEmpty())
        return;
    const double threshold = spinBox_similarity->value() / 100.0;
    const QString folder = Dialogs::getExistingDirectory(this, tr("开始搜索位置"));
    if (folder.isEmpty())
        return;
    // The folder may be a whole drive: the walk runs with the progress
    // window, which appears once the search takes more than a few folders
    // and can stop it.
    std::unique_ptr<ProgressWindow> progress;
    int folders = 0;
    const LocalLyrics::Result result = LocalLyrics::findLocalLyrics(
        folder, currentMusic, threshold, [&](const QString &dir, int done, int total) {
            if (!progress && ++folders > INT_SEARCH_PROGRESS_AFTER) {
                progress = std::make_unique<ProgressWindow>(tr("本地搜索歌词"), 1,
                                                            std::max(total, 1), this);
                if (progress->formLoaded())
                    progress->show();
                else
                    progress.reset();
            }
            if (!progress)
                return true;
            progress->setValue(done);
            progress->setMessage(FileCorrelation::nativePath(dir), 1);
            return progress->isRunning;
        });
    if (progress)
        progress->closeWindow();
    if (result.cancelled)
        return;
    const QString found = result.path;
    QString text;
    if (!found.isEmpty()) {
        setLyricsText(FileCorrelation::readTextFile(found));
        isSave = true;
        text = tr("已成功匹配到歌词：") + found + tr("！");
    } else {
        text = tr("未能在指定位置搜索到歌词，请修改设置后重试！");
    }
    Dialogs::information(this, tr("本地搜索歌词"), text + QLatin1Char('\n') + STR_AD_INFORMATION);
}

void MusicPlayer::openLyricsFile()
{
    if (!m_formLoaded || currentMusic.isEmpty())
        return;
    const QString path = Dialogs::getOpenFileName(
        this, tr("加载歌词文件"), QFileInfo(currentMusic).absolutePath(),
        Dialogs::fileFilter(tr("支持的歌词文件"),
                            { QStringLiteral("lrc"), QStringLiteral("txt") }));
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Dialogs::warning(this, tr("加载指定歌词"),
                         tr("歌词文件“%1”无法读取！").arg(path) + QLatin1Char('\n')
                             + STR_AD_INFORMATION);
        return;
    }
    file.close();
    setLyricsText(FileCorrelation::readTextFile(path));
    isSave = true;
    Dialogs::information(this, tr("加载指定歌词"),
                         tr("已成功加载歌词：") + path + QLatin1Char('\n') + STR_AD_INFORMATION);
}

void MusicPlayer::pasteLyrics()
{
    if (!m_formLoaded || currentMusic.isEmpty())
        return;
    const QString text = ClipboardCorrelation::getClipboardText();
    if (text.isEmpty()) {
        Dialogs::information(this, tr("粘贴歌词"), tr("当前剪贴板中无文本数据！"));
        return;
    }
    setLyricsText(text);
    isSave = true;
}
