// SPDX-License-Identifier: GPL-3.0-or-later
#include "aboutwindow.h"

#include "formloader.h"
#include "mainconstant.h"

#include <QLabel>

namespace {
const QString FORM = QStringLiteral("about.ui");
} // namespace

AboutWindow::AboutWindow(QWidget *parent)
    : QDialog(parent)
{
    if (!FormLoader::openForm(this, FORM, &AboutWindow::find_widgets, m_formLoaded))
        return;
    init_widgets();
}

void AboutWindow::find_widgets()
{
    QStringList missing;
    App_name = FormLoader::need<QLabel>(this, "App_name", missing);
    Version = FormLoader::need<QLabel>(this, "Version", missing);
    update_date = FormLoader::need<QLabel>(this, "update_date", missing);
    m_formLoaded = FormLoader::checkFound(FORM, missing);
}

void AboutWindow::init_widgets()
{
    setWindowTitle(tr("关于..."));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    const QString code = QStringLiteral("[UPDATE]");
    App_name->setText(App_name->text().replace(code, MainConstant::STR_SOFTWARE_NAME));
    Version->setText(Version->text().replace(code, MainConstant::STR_VERSION_NUMBER));
    update_date->setText(update_date->text().replace(code, MainConstant::STR_PUBLICATION_DATE));
}
