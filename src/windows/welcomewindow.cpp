// SPDX-License-Identifier: GPL-3.0-or-later
#include "welcomewindow.h"

#include "applicationicon.h"
#include "databasecorrelation.h"
#include "formloader.h"
#include "mainconstant.h"
#include "programfolder.h"
#include "welcomepage.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QTextBrowser>

namespace {
const QString FORM = QStringLiteral("welcome.ui");
} // namespace

WelcomeWindow::WelcomeWindow(QWidget *parent)
    : QDialog(parent)
{
    if (!FormLoader::openForm(this, FORM, &WelcomeWindow::find_widgets, m_formLoaded))
        return;
    init_widgets();
}

void WelcomeWindow::find_widgets()
{
    QStringList missing;
    webShowHtml = FormLoader::need<QTextBrowser>(this, "webShowHtml", missing);
    plainTextEdit_authorSay
        = FormLoader::need<QPlainTextEdit>(this, "plainTextEdit_authorSay", missing);
    checkBox_NotShowAgain = FormLoader::need<QCheckBox>(this, "checkBox_NotShowAgain", missing);
    m_formLoaded = FormLoader::checkFound(FORM, missing);
}

void WelcomeWindow::init_widgets()
{
    setWindowTitle(tr("软件欢迎窗口"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMaximizeButtonHint);
    // The fixed text reads like a label: the window's own background.
    QPalette pal = plainTextEdit_authorSay->palette();
    pal.setColor(QPalette::Base, palette().color(QPalette::Window));
    plainTextEdit_authorSay->setPalette(pal);

    checkBox_NotShowAgain->setChecked(DataBaseCorrelation::getSetting(Setting::Welcome) == 0);
    webShowHtml->setHtml(WelcomePage::html());
}

QString WelcomeWindow::fillPlaceholders(const QString &html)
{
    return WelcomePage::fill(html);
}

void WelcomeWindow::storeChoice()
{
    if (!checkBox_NotShowAgain)
        return;
    DataBaseCorrelation::setSetting(Setting::Welcome, checkBox_NotShowAgain->isChecked() ? 0 : 1);
}

void WelcomeWindow::done(int result)
{
    storeChoice();
    QDialog::done(result);
}

void WelcomeWindow::closeEvent(QCloseEvent *event)
{
    storeChoice();
    QDialog::closeEvent(event);
}
