// SPDX-License-Identifier: GPL-3.0-or-later
#include "copymusics.h"

#include "databasecorrelation.h"
#include "dialogs.h"
#include "filecorrelation.h"
#include "formloader.h"
#include "playlistpaths.h"
#include "progresswindow.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTableWidget>

#include <algorithm>
#include <memory>
#include <numeric>

namespace {
const QString FORM = QStringLiteral("copyMusic.ui");
constexpr int RECORD_ROLE = Qt::UserRole;
} // namespace

CopyMusics::CopyMusics(QWidget *parent, const QString &path_, Callback callback_)
    : QDialog(parent)
    , path(path_)
    , callback(std::move(callback_))
{
    if (!FormLoader::openForm(this, FORM, &CopyMusics::find_widgets, m_formLoaded))
        return;
    init_widgets();
    bindingSignal();
}

void CopyMusics::find_widgets()
{
    QStringList missing;
    lineEdit_path = FormLoader::need<QLineEdit>(this, "lineEdit_path", missing);
    pushButton_browse = FormLoader::need<QPushButton>(this, "pushButton_browse", missing);
    radioButton_keep = FormLoader::need<QRadioButton>(this, "radioButton_keep", missing);
    radioButton_unification
        = FormLoader::need<QRadioButton>(this, "radioButton_unification", missing);
    tableWidget_musics = FormLoader::need<QTableWidget>(this, "tableWidget_musics", missing);
    groupBox_music = FormLoader::need<QGroupBox>(this, "groupBox_music", missing);
    pushButton_playlist = FormLoader::need<QPushButton>(this, "pushButton_playlist", missing);
    pushButton_filename = FormLoader::need<QPushButton>(this, "pushButton_filename", missing);
    pushButton_directory = FormLoader::need<QPushButton>(this, "pushButton_directory", missing);
    pushButton_all = FormLoader::need<QPushButton>(this, "pushButton_all", missing);
    pushButton_none = FormLoader::need<QPushButton>(this, "pushButton_none", missing);
    pushButton_reverse = FormLoader::need<QPushButton>(this, "pushButton_reverse", missing);
    pushButton_selected = FormLoader::need<QPushButton>(this, "pushButton_selected", missing);
    pushButton_cancel = FormLoader::need<QPushButton>(this, "pushButton_cancel", missing);
    pushButton_start = FormLoader::need<QPushButton>(this, "pushButton_start", missing);
    m_formLoaded = FormLoader::checkFound(FORM, missing);
}

void CopyMusics::init_widgets()
{
    m_formTitle = windowTitle();
    setWindowTitle(m_formTitle + QStringLiteral("——【") + PlaylistPaths::baseName(path)
                   + QStringLiteral("】"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);

    lineEdit_path->setText(DataBaseCorrelation::getSetting(Setting::CopyPath));
    const bool keep = DataBaseCorrelation::getSetting(Setting::CopyMode) != 0;
    radioButton_keep->setChecked(keep);
    radioButton_unification->setChecked(!keep);

    QTableWidget *t = tableWidget_musics;
    t->setColumnCount(3);
    t->setHorizontalHeaderLabels({ tr("歌单序号"), tr("音乐文件名"), tr("保存位置") });
    t->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    t->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    t->setColumnWidth(0, 60);
    t->setColumnWidth(1, 200);
    t->verticalHeader()->hide();
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::ExtendedSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The selection keeps its highlight when the table loses the focus.
    QPalette palette = t->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    t->setPalette(palette);
    t->setMouseTracking(true);
    t->viewport()->installEventFilter(this);

    musics = CopyCorrelation::readMusics(path);
    for (const CopyCorrelation::Music &m : musics)
        sizes << FileCorrelation::getSize(m.path, 1, 0).toLongLong();
    showOrder(0);
}

void CopyMusics::bindingSignal()
{
    connect(pushButton_browse, &QPushButton::clicked, this, &CopyMusics::onBrowse);
    connect(pushButton_start, &QPushButton::clicked, this, &CopyMusics::onStart);
    connect(pushButton_playlist, &QPushButton::clicked, this, [this] { showOrder(0); });
    connect(pushButton_filename, &QPushButton::clicked, this, [this] { showOrder(1); });
    connect(pushButton_directory, &QPushButton::clicked, this, [this] { showOrder(2); });
    connect(pushButton_all, &QPushButton::clicked, this, [this] { setTicks(0); });
    connect(pushButton_none, &QPushButton::clicked, this, [this] { setTicks(1); });
    connect(pushButton_reverse, &QPushButton::clicked, this, [this] { setTicks(2); });
    connect(pushButton_selected, &QPushButton::clicked, this, [this] { setTicks(3); });
    connect(pushButton_cancel, &QPushButton::clicked, this, [this] { setTicks(4); });
}

// ---- the table ----

void CopyMusics::showOrder(int order)
{
    QList<int> records(musics.size());
    std::iota(records.begin(), records.end(), 0);
    // Plain text comparison, letter case counting; equal keys keep the
    // playlist order (the records are in it).
    if (order == 1)
        std::stable_sort(records.begin(), records.end(), [this](int a, int b) {
            return musics.at(a).fileName < musics.at(b).fileName;
        });
    else if (order == 2)
        std::stable_sort(records.begin(), records.end(), [this](int a, int b) {
            return musics.at(a).folder < musics.at(b).folder;
        });
    fillTable(records);
}

void CopyMusics::fillTable(const QList<int> &order)
{
    QTableWidget *t = tableWidget_musics;
    t->clearContents();
    t->setRowCount(int(order.size()));
    for (int row = 0; row < order.size(); ++row) {
        const CopyCorrelation::Music &m = musics.at(order.at(row));
        auto *first = new QTableWidgetItem(QString::number(m.position + 1));
        // Ticks change only through toggleRow, so a click flips them once.
        first->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        first->setCheckState(m.checked ? Qt::Checked : Qt::Unchecked);
        first->setData(RECORD_ROLE, order.at(row));
        t->setItem(row, 0, first);
        auto *name = new QTableWidgetItem(m.fileName);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        t->setItem(row, 1, name);
        auto *folder = new QTableWidgetItem(m.folder);
        folder->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        folder->setToolTip(m.path);
        t->setItem(row, 2, folder);
    }
    updateTitle();
}

int CopyMusics::recordOf(int row) const
{
    const QTableWidgetItem *item = tableWidget_musics->item(row, 0);
    return item ? item->data(RECORD_ROLE).toInt() : -1;
}

void CopyMusics::toggleRow(int row)
{
    const int record = recordOf(row);
    if (record < 0 || record >= musics.size())
        return;
    CopyCorrelation::Music &m = musics[record];
    m.checked = !m.checked;
    tableWidget_musics->item(row, 0)->setCheckState(m.checked ? Qt::Checked : Qt::Unchecked);
    updateTitle();
}

void CopyMusics::setTicks(int mode)
{
    QTableWidget *t = tableWidget_musics;
    QSet<int> selected;
    for (const QModelIndex &index : t->selectionModel()->selectedRows())
        selected.insert(index.row());
    for (int row = 0; row < t->rowCount(); ++row) {
        const int record = recordOf(row);
        if (record < 0 || record >= musics.size())
            continue;
        bool &checked = musics[record].checked;
        switch (mode) {
        case 0:
            checked = true;
            break;
        case 1:
            checked = false;
            break;
        case 2:
            checked = !checked;
            break;
        case 3:
            if (selected.contains(row))
                checked = true;
            break;
        case 4:
            if (selected.contains(row))
                checked = false;
            break;
        default:
            break;
        }
        t->item(row, 0)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    updateTitle();
}

QString CopyMusics::groupTitle() const
{
    return groupBox_music ? groupBox_music->title() : QString();
}

void CopyMusics::updateTitle()
{
    int count = 0;
    qint64 total = 0;
    for (int i = 0; i < musics.size(); ++i) {
        if (musics.at(i).checked) {
            ++count;
            total += sizes.value(i);
        }
    }
    groupBox_music->setTitle(tr("歌单音乐列表") + tr("（共") + QString::number(count)
                             + tr("首音乐，合计：") + FileCorrelation::autoFileSize(total)
                             + tr("）"));
}

bool CopyMusics::eventFilter(QObject *watched, QEvent *event)
{
    if (tableWidget_musics && watched == tableWidget_musics->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            const auto *e = static_cast<QMouseEvent *>(event);
            const bool first = tableWidget_musics->columnAt(int(e->position().x())) == 0
                && tableWidget_musics->rowAt(int(e->position().y())) >= 0;
            tableWidget_musics->viewport()->setCursor(first ? Qt::PointingHandCursor
                                                            : Qt::ArrowCursor);
        } else if (event->type() == QEvent::MouseButtonPress
                   || event->type() == QEvent::MouseButtonDblClick) {
            const auto *e = static_cast<QMouseEvent *>(event);
            const QModelIndex index = tableWidget_musics->indexAt(e->position().toPoint());
            if (e->button() == Qt::LeftButton && index.isValid() && index.column() == 0) {
                if (event->type() == QEvent::MouseButtonPress)
                    toggleRow(index.row());
                return true; // consumed: neither selection nor a second flip
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const auto *e = static_cast<QMouseEvent *>(event);
            const QModelIndex index = tableWidget_musics->indexAt(e->position().toPoint());
            if (e->button() == Qt::LeftButton && index.isValid() && index.column() == 0)
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- copying ----

void CopyMusics::onBrowse()
{
    // Without a target yet the dialog starts in the playlist's folder, not in
    // the program's working folder.
    QString start = lineEdit_path->text().trimmed();
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = QFileInfo(path).absolutePath();
    const QString folder = Dialogs::getExistingDirectory(this, tr("指定目标位置"), start);
    if (!folder.isEmpty())
        lineEdit_path->setText(FileCorrelation::nativePath(folder));
}

void CopyMusics::onStart()
{
    if (!m_formLoaded)
        return;
    const QString target = lineEdit_path->text().trimmed();
    if (target.isEmpty() || !QFileInfo(FileCorrelation::nativePath(target)).isDir()) {
        Dialogs::warning(this, tr("复制音乐"), tr("指定的目标位置不下确，请检查后重试！"));
        return;
    }
    QList<int> ticked;
    qint64 total = 0;
    for (int row = 0; row < tableWidget_musics->rowCount(); ++row) {
        const int record = recordOf(row);
        if (record >= 0 && record < musics.size() && musics.at(record).checked) {
            ticked << record;
            total += sizes.value(record);
        }
    }
    if (ticked.isEmpty()) {
        Dialogs::warning(this, tr("复制音乐"), tr("未发现有选中复制的音乐！"));
        return;
    }

    const bool keep = radioButton_keep->isChecked();
    std::unique_ptr<ProgressWindow> progress;
    if (ticked.size() >= INT_MAX_SHOW_PROGRESS_WINDOW || total >= INT_MAX_TOTAL_FILE_SIZE) {
        progress = std::make_unique<ProgressWindow>(tr("复制音乐..."), 1, int(ticked.size()), this);
        progress->show();
    }
    CopyCorrelation::Run run(PlaylistPaths::folderOf(path), target, keep);
    for (int i = 0; i < ticked.size(); ++i) {
        const CopyCorrelation::Music &m = musics.at(ticked.at(i));
        if (progress) {
            if (!progress->isRunning)
                break;
            progress->setValue(i + 1);
            progress->setMessage(m.fileName, 1);
            if (!progress->isRunning)
                break;
        }
        run.copy(m.path);
    }
    if (progress)
        progress->closeWindow();

    // Musics that could not be copied as asked are named, with the reason:
    // a full or read-only drive, a path leaving the drive, a name taken.
    QStringList lines;
    for (const CopyCorrelation::Note &n : run.notes()) {
        if (n.kind == CopyCorrelation::Note::Failed || n.kind == CopyCorrelation::Note::LeavesVolume
            || n.kind == CopyCorrelation::Note::Renamed)
            lines << tr("“%1”：%2").arg(FileCorrelation::nativePath(n.music), n.reason);
    }
    if (!lines.isEmpty()) {
        const int shown = 20;
        QString text = lines.mid(0, shown).join(QLatin1Char('\n'));
        if (lines.size() > shown)
            text += QLatin1Char('\n') + tr("……等共%1首").arg(lines.size());
        const QString summary = run.hasFailures()
            ? tr("已复制%1首音乐，以下音乐未能复制：").arg(run.copied())
            : tr("已复制%1首音乐，以下音乐另存为其他文件名：").arg(run.copied());
        Dialogs::warning(this, tr("复制音乐"), summary + QLatin1Char('\n') + text);
    }

    DataBaseCorrelation::setSetting(Setting::CopyPath, target);
    DataBaseCorrelation::setSetting(Setting::CopyMode, keep ? 1 : 0);
    isOK = true;
    if (callback)
        callback(run.copied());
    close();
}
