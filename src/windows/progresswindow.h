// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QLabel;
class QShowEvent;
class QProgressBar;
class QPushButton;

// The modal progress window of long loops that run on the GUI thread.
//
// The loop owns the window: it shows it, calls setValue/setMessage after each
// item (update 1 lets pending events run, which keeps the window painted and
// lets a click on cancel be handled), reads isRunning before each item, and
// calls closeWindow() at the end. Cancelling asks "确定要中断操作吗？" first.
//
// The owner also destroys the window (on the stack or in a unique_ptr), so
// isRunning stays readable after the window was closed by the user.
class ProgressWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ProgressWindow(const QString &title, int close = 1, int count = 100,
                            QWidget *parent = nullptr);

    void setValue(int value, int update = 0);
    void setProgress(double progress, int update = 0);
    void setMessage(const QString &message, int update = 0);
    void setTitle(const QString &title);
    void closeWindow();

    bool formLoaded() const { return m_formLoaded; }
    int value() const;
    QString message() const;

    int count = 100;
    bool isRunning = true;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool m_placed = false; // placed over the parent window at the first show
    void find_widgets();
    void init_widgets(const QString &title, int close);
    void pump(int update);

    QLabel *label_message = nullptr;
    QProgressBar *progressBar = nullptr;
    QPushButton *pushButton_cancel = nullptr;
    bool m_formLoaded = false;
};
