// SPDX-License-Identifier: GPL-3.0-or-later
#include "aboutwindow.h"

#include "formloader.h"
#include "mainconstant.h"

#include <QLabel>

AboutWindow::AboutWindow(QWidget *parent)
    : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    if (!FormLoader::loadInto(this, QStringLiteral("about.ui")))
        return;
    QStringList missing;
    QLabel *name = FormLoader::need<QLabel>(this, "App_name", missing);
    QLabel *version = FormLoader::need<QLabel>(this, "Version", missing);
    QLabel *date = FormLoader::need<QLabel>(this, "update_date", missing);
    if (!FormLoader::checkFound(QStringLiteral("about.ui"), missing))
        return;
    m_formLoaded = true;
    setWindowTitle(tr("关于..."));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    const QString code = QStringLiteral("[UPDATE]");
    name->setText(name->text().replace(code, MainConstant::STR_SOFTWARE_NAME));
    version->setText(version->text().replace(code, MainConstant::STR_VERSION_NUMBER));
    date->setText(date->text().replace(code, MainConstant::STR_PUBLICATION_DATE));
}
