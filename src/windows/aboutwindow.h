// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

// Name, version and date of the program on a fixed form.
class AboutWindow : public QDialog
{
    Q_OBJECT

public:
    explicit AboutWindow(QWidget *parent = nullptr);
    bool formLoaded() const { return m_formLoaded; }

private:
    bool m_formLoaded = false;
};
