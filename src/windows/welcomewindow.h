// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QCheckBox;
class QPlainTextEdit;
class QTextBrowser;

// The welcome page: resour/readme.html with the program's name, version,
// date and logo filled in. Closing stores whether it shows at start.
class WelcomeWindow : public QDialog
{
    Q_OBJECT

public:
    explicit WelcomeWindow(QWidget *parent = nullptr);

    // The page text with the four placeholders replaced.
    static QString fillPlaceholders(const QString &html);
    bool formLoaded() const { return m_formLoaded; }

public Q_SLOTS:
    void done(int result) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void find_widgets();
    void init_widgets();
    void storeChoice();

    QTextBrowser *webShowHtml = nullptr;
    QPlainTextEdit *plainTextEdit_authorSay = nullptr;
    QCheckBox *checkBox_NotShowAgain = nullptr;
    bool m_formLoaded = false;
};
