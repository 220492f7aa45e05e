// SPDX-License-Identifier: GPL-3.0-or-later
#include "excludelike.h"

#include "databasecorrelation.h"
#include "dialogs.h"
#include "formloader.h"

#include <QIcon>
#include <QLabel>
#include <QTextBrowser>
#include <QTimer>

namespace {
const QString FORM = QStringLiteral("excludeLike.ui");

const TextSetting &keyOf(int type)
{
    switch (type) {
    case 1:
        return Setting::LikesPath;
    case 2:
        return Setting::LikesName;
    default:
        return Setting::ExcludePath;
    }
}
} // namespace

ExcludeLike::ExcludeLike(QWidget *mainWindow, int type_, const QString &text_,
                         ShowMessage showMessage_)
    : QDialog(mainWindow)
    , type(qBound(0, type_, 2))
    , text(text_)
    , showMessage(std::move(showMessage_))
{
    if (!FormLoader::openForm(this, FORM, &ExcludeLike::find_widgets, m_formLoaded))
        return;
    init_widgets();
}

QStringList ExcludeLike::storedList(int type)
{
    const QString stored = DataBaseCorrelation::getSetting(keyOf(type));
    return stored.isEmpty() ? QStringList() : stored.split(QLatin1Char('|'));
}

void ExcludeLike::find_widgets()
{
    QStringList missing;
    label_icon = FormLoader::need<QLabel>(this, "label_icon", missing);
    label_name = FormLoader::need<QLabel>(this, "label_name", missing);
    label_text = FormLoader::need<QLabel>(this, "label_text", missing);
    textBrowser_note = FormLoader::need<QTextBrowser>(this, "textBrowser_note", missing);
    m_formLoaded = FormLoader::checkFound(FORM, missing);
}

void ExcludeLike::init_widgets()
{
    m_list = storedList(type);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    const QString title = STRS_TITLES.at(type);
    label_icon->setPixmap(
        QIcon(QStringLiteral(":/toolbar/images/%1.png").arg(STRS_ICONS.at(type))).pixmap(32, 32));
    label_name->setText(title);
    label_text->setText(text);
    const QString notes[] = { STR_EXCLUDE_PATH_NOTE, STR_LIKE_PATH_NOTE, STR_LIKE_DISK_NOTE };
    textBrowser_note->setHtml(notes[type]);
    if (m_list.contains(text)) {
        m_duplicate = true;
        Dialogs::warning(this, tr("添加") + title,
                         title + QStringLiteral("“") + text + QStringLiteral("”") + tr("已存在！"));
    } else if (text.isEmpty() || text.contains(QLatin1Char('|'))) {
        // The list is stored joined by "|": such a value would become other
        // entries than the one the user chose.
        m_duplicate = true;
        Dialogs::warning(this, tr("添加") + title,
                         title + QStringLiteral("“") + text + QStringLiteral("”")
                             + tr("为空或含有“|”，无法添加！"));
    }
}

void ExcludeLike::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A refused value closes the dialog as soon as it is on screen.
    if (m_duplicate)
        QTimer::singleShot(0, this, &QDialog::reject);
}

void ExcludeLike::onOK()
{
    if (!m_formLoaded || m_duplicate) {
        reject();
        return;
    }
    QStringList list = m_list;
    list.append(text);
    DataBaseCorrelation::setSetting(keyOf(type), list.join(QLatin1Char('|')));
    if (showMessage)
        showMessage(
            tr("已成功添加【%1】：%2。软件设置中可修改或删除！").arg(STRS_TITLES.at(type), text));
    isOK = true;
    accept();
}
