// SPDX-License-Identifier: GPL-3.0-or-later
#include "codemanager.h"

#include "databaseconstant.h"
#include "databasecorrelation.h"
#include "dialogs.h"
#include "formloader.h"
#include "mainwindow.h"
#include "playlistconstant.h"
#include "playlistcorrelation.h"
#include "wrentablewidget.h"
#include "wrentextbrowser.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QListView>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableWidget>
#include <QTextCursor>
#include <QToolButton>

namespace {

const QString &table()
{
    return DataBaseConstant::STR_CODE_TABLE;
}

// Column of the list -> column of the `format` table.
const char *columnName(int column)
{
    switch (column) {
    case 0:
        return "name";
    case 1:
        return "extension";
    default:
        return "describe";
    }
}

} // namespace

CodeManager::CodeManager(MainWindow *master, QWidget *parent)
    : QWidget(parent)
    , m_master(master)
{
    // The content of a sub-window frame: the frame and the main window's
    // bookkeeping decide when it goes.
    if (!FormLoader::openForm(this, QStringLiteral("codeManager.ui"), &CodeManager::find_widgets,
                              m_formLoaded, FormLoader::OnClose::Keep))
        return;
    init_widgets();
    bindingSignal();
    refreshTemplates();
}

CodeManager::~CodeManager() = default;

CodeManager *CodeManager::open(MainWindow *master)
{
    auto *manager = new CodeManager(master);
    if (!manager->formLoaded()) {
        delete manager;
        return nullptr;
    }
    master->openSubWindow(MainWindow::INT_SUB_TEMPLATE, manager, QString(), QString());
    return manager;
}

void CodeManager::find_widgets()
{
    QStringList missing;
    tableWidget = FormLoader::need<WrenTableWidget>(this, "tableWidget", missing);
    textBrowser_preview = FormLoader::need<WrenTextBrowser>(this, "textBrowser_preview", missing);
    comboBox_tag = FormLoader::need<QComboBox>(this, "comboBox_tag", missing);
    pushButton_insertTag = FormLoader::need<QPushButton>(this, "pushButton_insertTag", missing);
    splitter = FormLoader::need<QSplitter>(this, "splitter", missing);
    toolButton_new = FormLoader::need<QToolButton>(this, "toolButton_new", missing);
    toolButton_quote = FormLoader::need<QToolButton>(this, "toolButton_quote", missing);
    toolButton_delete = FormLoader::need<QToolButton>(this, "toolButton_delete", missing);
    toolButton_refresh = FormLoader::need<QToolButton>(this, "toolButton_refresh", missing);
    toolButton_top = FormLoader::need<QToolButton>(this, "toolButton_top", missing);
    toolButton_up = FormLoader::need<QToolButton>(this, "toolButton_up", missing);
    toolButton_down = FormLoader::need<QToolButton>(this, "toolButton_down", missing);
    toolButton_bottom = FormLoader::need<QToolButton>(this, "toolButton_bottom", missing);
    toolButton_left = FormLoader::need<QToolButton>(this, "toolButton_left", missing);
    m_formLoaded = FormLoader::checkFound(QStringLiteral("codeManager.ui"), missing);
}

void CodeManager::init_widgets()
{
    setWindowTitle(tr("代码管理器"));
    tableWidget->setColumnCount(3);
    tableWidget->setHorizontalHeaderLabels({ tr("名称"), tr("扩展名"), tr("描述") });
    tableWidget->setColumnWidth(0, 130);
    tableWidget->setColumnWidth(1, 60);
    tableWidget->setColumnWidth(2, 180);
    // Name and extension as wide as their texts, the description takes what
    // is left of the pane, so the columns fit it instead of running past.
    QHeaderView *header = tableWidget->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    tableWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);

    const QStringList &tags = PlaylistConstant::LIST_REPLACE_TAGS;
    const QStringList &captions = PlaylistConstant::LIST_TEXT_TAGS;
    comboBox_tag->setView(new QListView(comboBox_tag));
    for (int i = 0; i < tags.size(); ++i)
        comboBox_tag->addItem(QStringLiteral(" %1: %2").arg(captions.value(i), tags.at(i)),
                              tags.at(i));

    splitter->setCollapsible(1, false);
    // The list keeps its width; the editor takes the rest of the window.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({ INT_DEFAULT_LEFT_WIDTH, 1 });
    if (splitter->count() > 1 && splitter->handle(1))
        splitter->handle(1)->installEventFilter(this);
}

void CodeManager::bindingSignal()
{
    connect(tableWidget, &QTableWidget::cellClicked, this,
            [this](int row, int) { chooseRow(row); });
    connect(tableWidget, &QTableWidget::cellChanged, this, &CodeManager::onCellChanged);
    tableWidget->setModifiedFunc([this] { renumberSort(); });
    connect(textBrowser_preview, &QTextEdit::textChanged, this, [this] {
        if (!m_loading)
            isModified = true;
    });
    connect(toolButton_new, &QToolButton::clicked, this, &CodeManager::newTemplate);
    connect(toolButton_quote, &QToolButton::clicked, this, &CodeManager::quoteTemplate);
    connect(toolButton_delete, &QToolButton::clicked, this, &CodeManager::deleteTemplate);
    connect(toolButton_refresh, &QToolButton::clicked, this, &CodeManager::refreshTemplates);
    connect(toolButton_top, &QToolButton::clicked, this, &CodeManager::moveTop);
    connect(toolButton_up, &QToolButton::clicked, this, &CodeManager::moveUp);
    connect(toolButton_down, &QToolButton::clicked, this, &CodeManager::moveDown);
    connect(toolButton_bottom, &QToolButton::clicked, this, &CodeManager::moveBottom);
    connect(toolButton_left, &QToolButton::clicked, this, &CodeManager::hiddenLeftPanel);
    connect(pushButton_insertTag, &QPushButton::clicked, this, &CodeManager::insertTagCode);
}

bool CodeManager::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick && splitter
        && watched == splitter->handle(1)) {
        hiddenLeftPanel();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- list rows ----

qint64 CodeManager::idOfRow(int row) const
{
    QTableWidgetItem *item = tableWidget->item(row, 0);
    return item ? item->data(Qt::UserRole).toLongLong() : -1;
}

int CodeManager::rowOfId(qint64 id) const
{
    for (int r = 0; r < tableWidget->rowCount(); ++r) {
        if (idOfRow(r) == id)
            return r;
    }
    return -1;
}

void CodeManager::appendRow(qint64 id, const QString &name, const QString &extension,
                            const QString &describe)
{
    QSignalBlocker block(tableWidget);
    const int row = tableWidget->rowCount();
    tableWidget->insertRow(row);
    auto *nameItem = new QTableWidgetItem(name);
    nameItem->setData(Qt::UserRole, id);
    tableWidget->setItem(row, 0, nameItem);
    tableWidget->setItem(row, 1, new QTableWidgetItem(extension));
    tableWidget->setItem(row, 2, new QTableWidgetItem(describe));
}

// ---- the shown template ----

void CodeManager::showTemplate(qint64 id)
{
    QString content;
    if (id >= 0) {
        const SqlRows rows = DataBaseCorrelation::getDatabFromSQL(
            QStringLiteral("SELECT content FROM %1 WHERE id = ?").arg(table()), { id });
        if (!rows.isEmpty())
            content = rows.first().value(0).toString();
    }
    m_loading = true;
    textBrowser_preview->setContent(content);
    textBrowser_preview->document()->clearUndoRedoStacks();
    m_loading = false;
    m_shownId = id;
    isModified = false;
}

void CodeManager::writeShownTemplate()
{
    if (!isModified || m_shownId < 0 || !textBrowser_preview)
        return;
    if (DataBaseCorrelation::setDatabFromSQL(
            QStringLiteral("UPDATE %1 SET content = ? WHERE id = ?").arg(table()),
            { textBrowser_preview->toPlainText(), m_shownId }))
        isModified = false;
}

void CodeManager::chooseRow(int row)
{
    const qint64 id = idOfRow(row);
    if (id < 0 || id == m_shownId)
        return;
    writeShownTemplate();
    showTemplate(id);
}

// ---- operations ----

void CodeManager::refreshTemplates()
{
    writeShownTemplate();
    qint64 remembered = -1;
    {
        QSignalBlocker block(tableWidget);
        const QList<int> selected = tableWidget->getSelectedRows();
        if (!selected.isEmpty())
            remembered = idOfRow(selected.first());
        else if (tableWidget->rowCount() > 0)
            remembered = idOfRow(0);
        tableWidget->setRowCount(0);
    }
    const QString query
        = QStringLiteral("SELECT id, name, extension, describe FROM %1 ORDER BY sort, id")
              .arg(table());
    SqlRows rows = DataBaseCorrelation::getDatabFromSQL(query);
    if (rows.isEmpty()) {
        const auto answer = Dialogs::question(this, tr("播放列表模板"),
                                              tr("未发现存在任何播放列表模板，是否要添加默认模板？")
                                                  + QLatin1Char('\n')
                                                  + tr("无相应模板将不能正常生成歌单内容！！！"),
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer == QMessageBox::Yes) {
            DataBaseCorrelation::insertDefaultTemplates();
            rows = DataBaseCorrelation::getDatabFromSQL(query);
        }
    }
    for (const SqlRow &r : rows)
        appendRow(r.value(0).toLongLong(), r.value(1).toString(), r.value(2).toString(),
                  r.value(3).toString());
    if (rows.isEmpty()) {
        showTemplate(-1);
        return;
    }
    int row = rowOfId(remembered);
    if (row < 0)
        row = 0;
    {
        QSignalBlocker block(tableWidget);
        tableWidget->selectRow(row, true);
    }
    showTemplate(idOfRow(row));
}

void CodeManager::onCellChanged(int row, int column)
{
    QTableWidgetItem *item = tableWidget->item(row, column);
    const qint64 id = idOfRow(row);
    if (!item || id < 0)
        return;
    const QString value = item->text();
    if (column == 0) {
        const SqlRows same = DataBaseCorrelation::getDatabFromSQL(
            QStringLiteral("SELECT id FROM %1 WHERE name = ? AND id <> ?").arg(table()),
            { value, id });
        if (!same.isEmpty()) {
            Dialogs::warning(this, tr("名称重复"),
                             tr("“%1”名称已被使用，请换其他名称尝试！").arg(value));
            return;
        }
    }
    DataBaseCorrelation::setDatabFromSQL(QStringLiteral("UPDATE %1 SET %2 = ? WHERE id = ?")
                                             .arg(table(), QLatin1String(columnName(column))),
                                         { value, id });
}

bool CodeManager::addTemplate(const QString &name, const QString &extension,
                              const QString &describe, const QString &content)
{
    const SqlRows same = DataBaseCorrelation::getDatabFromSQL(
        QStringLiteral("SELECT id FROM %1 WHERE name = ?").arg(table()), { name });
    if (!same.isEmpty()) {
        Dialogs::warning(this, tr("添加新模板"),
                         tr("发现有未修改完的模板，请将其名称修改正确后再添加新的模板！"));
        return false;
    }
    if (!DataBaseCorrelation::setDatabFromSQL(
            QStringLiteral(
                "INSERT INTO %1 (name, extension, describe, sort, content) VALUES (?, ?, ?, ?, ?)")
                .arg(table()),
            { name, extension, describe, tableWidget->rowCount(), content }))
        return false;
    const qint64 id = DataBaseCorrelation::getDataTableLastId(table());
    writeShownTemplate();
    appendRow(id, name, extension, describe);
    const int row = tableWidget->rowCount() - 1;
    {
        QSignalBlocker block(tableWidget);
        tableWidget->selectRow(row, true);
    }
    showTemplate(id);
    tableWidget->editItem(tableWidget->item(row, 0));
    return true;
}

void CodeManager::newTemplate()
{
    if (addTemplate(QStringLiteral("请更名"), QStringLiteral("扩展名"), QStringLiteral("新模板"),
                    QStringLiteral("请修改模板内容")))
        m_master->showMessage(tr("已添加新的模块，请修改相应内容！"));
}

void CodeManager::quoteTemplate()
{
    const QString file = Dialogs::getOpenFileName(
        this, tr("指定播放列表"), QString(),
        Dialogs::fileFilter(tr("支持的播放列表"), PlaylistConstant::STRS_PLAYLIST_EXTENSIONS));
    if (file.isEmpty())
        return;
    const QFileInfo info(file);
    const QString content = PlaylistCorrelation::createTemporaryTemplate(file);
    if (addTemplate(info.completeBaseName(), info.suffix().toLower(),
                    QStringLiteral("引用歌单:") + info.fileName(), content))
        m_master->showMessage(
            tr("已将“%1”播放列表内容引用到模板，请修改名称和描述！").arg(info.fileName()));
}

void CodeManager::deleteTemplate()
{
    const QList<int> selected = tableWidget->getSelectedRows();
    if (selected.isEmpty())
        return;
    const int row = selected.first();
    const qint64 id = idOfRow(row);
    const QString name = tableWidget->item(row, 0) ? tableWidget->item(row, 0)->text() : QString();
    if (Dialogs::question(this, tr("删除当前模板"), tr("是否确定要删除当前“%1”模板？").arg(name),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    {
        QSignalBlocker block(tableWidget);
        tableWidget->removeRow(row);
    }
    DataBaseCorrelation::setDatabFromSQL(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(table()),
                                         { id });
    if (id == m_shownId)
        isModified = false; // the deleted template's edits go with it
    if (tableWidget->rowCount() > 0) {
        const int next = qMin(row, tableWidget->rowCount() - 1);
        {
            QSignalBlocker block(tableWidget);
            tableWidget->selectRow(next, true);
        }
        writeShownTemplate();
        showTemplate(idOfRow(next));
    } else {
        showTemplate(-1);
    }
    m_master->showMessage(tr("删除“%1”模块成功！").arg(name));
}

void CodeManager::renumberSort()
{
    const int rows = tableWidget->rowCount();
    if (rows == 0)
        return;
    QString cases;
    QStringList marks;
    QVariantList values;
    QVariantList ids;
    for (int r = 0; r < rows; ++r) {
        cases += QStringLiteral(" WHEN ? THEN ?");
        values << idOfRow(r) << r;
        marks << QStringLiteral("?");
        ids << idOfRow(r);
    }
    DataBaseCorrelation::setDatabFromSQL(
        QStringLiteral("UPDATE %1 SET sort = CASE id%2 END WHERE id IN (%3)")
            .arg(table(), cases, marks.join(QStringLiteral(", "))),
        values + ids);
}

void CodeManager::moveTop()
{
    if (tableWidget->rowMoveTop() > 0)
        m_master->showMessage(tr("已将当前模板置前"));
}

void CodeManager::moveUp()
{
    if (tableWidget->rowMoveUp() > 0)
        m_master->showMessage(tr("已将当前模板上移"));
}

void CodeManager::moveDown()
{
    if (tableWidget->rowMoveDown() > 0)
        m_master->showMessage(tr("已将当前模板下移"));
}

void CodeManager::moveBottom()
{
    if (tableWidget->rowMoveBottom() > 0)
        m_master->showMessage(tr("已将当前模板置底"));
}

void CodeManager::insertTagCode()
{
    const QString tag = comboBox_tag->currentData().toString();
    if (tag.isEmpty())
        return;
    const int position = textBrowser_preview->textCursor().position();
    QString text = textBrowser_preview->toPlainText();
    text.insert(qBound(0, position, int(text.size())), tag);
    textBrowser_preview->setContent(text);
    QTextCursor cursor = textBrowser_preview->textCursor();
    cursor.setPosition(qMin(position + int(tag.size()), int(text.size())));
    textBrowser_preview->setTextCursor(cursor);
    isModified = true;
}

void CodeManager::hiddenLeftPanel()
{
    if (splitter->sizes().value(0) > 10) {
        splitter->setSizes({ 0, 300 });
        m_master->showMessage(tr("已隐藏左侧面板，要恢复请鼠标移到最左侧手动边框。"));
    } else {
        splitter->setSizes({ INT_DEFAULT_LEFT_WIDTH, 1 });
    }
}

void CodeManager::closeEvent(QCloseEvent *event)
{
    writeShownTemplate();
    event->accept();
    if (m_master)
        m_master->deleteSubWindow(this);
}
