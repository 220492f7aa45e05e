// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class MainWindow;
class QComboBox;
class QPushButton;
class QSplitter;
class QTableWidgetItem;
class QToolButton;
class WrenTableWidget;
class WrenTextBrowser;

// The template manager: a sub-window listing the stored playlist templates
// (the `format` table) in their order, with the shown template editable and
// highlighted beside the list.
//
// Every value that comes from the user or a file reaches the database as a
// bound parameter. Edits of the shown template are written when another
// template is chosen, when a template is added, and when the window reloads
// or closes, so no edit is lost.
class CodeManager : public QWidget
{
    Q_OBJECT

public:
    static constexpr int INT_DEFAULT_LEFT_WIDTH = 300;

    explicit CodeManager(MainWindow *master, QWidget *parent = nullptr);
    ~CodeManager() override;

    // The main window's command: opens a new manager as a sub-window.
    static CodeManager *open(MainWindow *master);

    bool formLoaded() const { return m_formLoaded; }
    // Id of the shown template, -1 when none is shown.
    qint64 shownId() const { return m_shownId; }
    bool isModified = false;

public Q_SLOTS:
    void refreshTemplates();
    void newTemplate();
    void quoteTemplate();
    bool addTemplate(const QString &name, const QString &extension, const QString &describe,
                     const QString &content);
    void deleteTemplate();
    void insertTagCode();
    void hiddenLeftPanel();
    void moveTop();
    void moveUp();
    void moveDown();
    void moveBottom();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void find_widgets();
    void init_widgets();
    void bindingSignal();
    void chooseRow(int row);
    void showTemplate(qint64 id);
    void writeShownTemplate();
    void onCellChanged(int row, int column);
    void renumberSort();
    int rowOfId(qint64 id) const;
    qint64 idOfRow(int row) const;
    void appendRow(qint64 id, const QString &name, const QString &extension,
                   const QString &describe);

    MainWindow *m_master = nullptr;
    WrenTableWidget *tableWidget = nullptr;
    WrenTextBrowser *textBrowser_preview = nullptr;
    QComboBox *comboBox_tag = nullptr;
    QPushButton *pushButton_insertTag = nullptr;
    QSplitter *splitter = nullptr;
    QToolButton *toolButton_new = nullptr;
    QToolButton *toolButton_quote = nullptr;
    QToolButton *toolButton_delete = nullptr;
    QToolButton *toolButton_refresh = nullptr;
    QToolButton *toolButton_top = nullptr;
    QToolButton *toolButton_up = nullptr;
    QToolButton *toolButton_down = nullptr;
    QToolButton *toolButton_bottom = nullptr;
    QToolButton *toolButton_left = nullptr;

    qint64 m_shownId = -1;
    bool m_loading = false;
    bool m_formLoaded = false;
};
