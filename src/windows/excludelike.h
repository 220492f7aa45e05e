// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QTextBrowser;

// Adds the folder or drive chosen in the tree to one of three lists of the
// settings: excluded paths (type 0), favourite paths (type 1) or favourite
// volume labels (type 2). It shows what will be added and what the list is
// for; confirming appends it. A value already in the list is refused with a
// warning and the dialog closes itself.
class ExcludeLike : public QDialog
{
    Q_OBJECT

public:
    using ShowMessage = std::function<void(const QString &message)>;

    inline static const QString STR_EXCLUDE_PATH_NOTE = QStringLiteral(
        "<p><span "
        "style=\"color:#007900;\">不需要分析的音乐目录，常用在系统、软件目录<br/>如：</span>"
        "<span style=\"color:#0000ff;\">C:\\Windows</span><span style=\"color:#007900;\"> 、 "
        "</span>"
        "<span style=\"color:#0000ff;\">C:\\Program Files</span></p>"
        "<p>分析目录时若将跳过排除路径，避免消耗没必要的分析时间。</p>");
    inline static const QString STR_LIKE_PATH_NOTE = QStringLiteral(
        "<p><span "
        "style=\"color:#007900;\">需要自动分析的音乐目录<br/>常用于固定硬盘中的音乐目录</span></p>"
        "<p>刷新系统目录树信息时，会自动分析收藏路径的音乐情况。</p>");
    inline static const QString STR_LIKE_DISK_NOTE = QStringLiteral(
        "<p><span style=\"color:#007900;\">需要自动分析磁盘卷标，即音乐盘的名称<br/>"
        "常用于活动硬盘或 M2 磁盘，系统会识别为普通硬盘，收藏后将按音乐U盘进行音乐分析。</span>"
        "<span style=\"color:#aa00ff;\">根目录有效</span></p>"
        "<p>因此类磁盘路径不确定，因此使用磁盘卷标进行区分。</p>");
    inline static const QStringList STRS_TITLES
        = { QStringLiteral("排除路径"), QStringLiteral("收藏路径"), QStringLiteral("收藏卷标") };
    inline static const QStringList STRS_ICONS
        = { QStringLiteral("expPath"), QStringLiteral("likePh"), QStringLiteral("likeDv") };

    ExcludeLike(QWidget *mainWindow, int type, const QString &text, ShowMessage showMessage);
    bool formLoaded() const { return m_formLoaded; }
    // The value is in the list already (or empty, or holds the list's
    // separator "|"); the dialog refuses it.
    bool isDuplicate() const { return m_duplicate; }
    // The stored list of a type as entries (the default when nothing is stored).
    static QStringList storedList(int type);

    int type = 0;
    QString text;
    bool isOK = false;

public Q_SLOTS:
    void onOK();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void find_widgets();
    void init_widgets();

    ShowMessage showMessage;
    QStringList m_list;
    QLabel *label_icon = nullptr;
    QLabel *label_name = nullptr;
    QLabel *label_text = nullptr;
    QTextBrowser *textBrowser_note = nullptr;
    bool m_formLoaded = false;
    bool m_duplicate = false;
};
