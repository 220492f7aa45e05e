// SPDX-License-Identifier: GPL-3.0-or-later
#include "id3modifier.h"

#include "dialogs.h"

#include "databasecorrelation.h"
#include "formloader.h"
#include "playlistwindow.h"
#include "progresswindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QRadioButton>
#include <QSet>

#include <memory>

namespace {
const QString FORM = QStringLiteral("id3Tool.ui");

const QStringList &fieldTexts()
{
    return TagToolCorrelation::STRS_MUSIC_INFO_TEXTS;
}

// Refills a combo box without letting its change signals run.
void refill(QComboBox *combo, const QStringList &items, int current)
{
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(current);
}
} // namespace

Id3Modifier::Id3Modifier(QWidget *parent, Owner owner_)
    : QDialog(parent)
    , owner(std::move(owner_))
{
    if (!FormLoader::openForm(this, FORM, &Id3Modifier::find_widgets, m_formLoaded))
        return;
    init_widgets();
    if (owner.getSelectedMusicRows)
        rows = owner.getSelectedMusicRows();
    fillValueLists();
    readSettings();
    bindingSignal();
    setWindowTitle(tr("音乐 ID3 修改器"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowStaysOnTopHint);
    setFocusPolicy(Qt::StrongFocus);
}

Id3Modifier::~Id3Modifier() = default;

Id3Modifier::Owner Id3Modifier::editorOwner(PlaylistWindow *editor)
{
    const QPointer<PlaylistWindow> e(editor);
    Owner o;
    o.getSelectedMusicRows = [e] { return e ? e->getSelectedMusicRows() : QList<int>(); };
    o.getMusicsFromTable
        = [e](const QList<int> &r) { return e ? e->getMusicsFromTable(r) : QStringList(); };
    o.getMusicInfos = [e](int row) { return e ? e->getMusicInfos(row) : QStringList(); };
    o.updateMusicInfos_id3 = [e](int row, const QStringList &info) {
        if (e)
            e->updateMusicInfos_id3(row, info);
    };
    o.updateMusicFilename = [e](int row, const QString &name) {
        if (e)
            e->updateMusicFilename(row, name);
    };
    o.setSaveTip = [e] {
        if (e)
            e->setSaveTip();
    };
    o.showMessage = [e](const QString &m) {
        if (e)
            e->showMessage(m);
    };
    o.setId3WindowIsNone = [e] {
        if (e)
            e->setId3WindowIsNone();
    };
    return o;
}

void Id3Modifier::find_widgets()
{
    QStringList missing;
#define CANTOREL_NEED(Type, name) name = FormLoader::need<Type>(this, #name, missing)
    CANTOREL_NEED(QGroupBox, groupBox_filename);
    CANTOREL_NEED(QComboBox, comboBox_filenameSeparator);
    CANTOREL_NEED(QComboBox, comboBox_firstFilename);
    CANTOREL_NEED(QComboBox, comboBox_secondFilename);
    CANTOREL_NEED(QComboBox, comboBox_thirdFilename);
    CANTOREL_NEED(QGroupBox, groupBox_rename);
    CANTOREL_NEED(QComboBox, comboBox_renameSepatator);
    CANTOREL_NEED(QComboBox, comboBox_firstRename);
    CANTOREL_NEED(QComboBox, comboBox_secondRename);
    CANTOREL_NEED(QComboBox, comboBox_thirdRename);
    CANTOREL_NEED(QGroupBox, groupBox_exchange);
    CANTOREL_NEED(QRadioButton, radio_title_artist);
    CANTOREL_NEED(QRadioButton, radio_title_album);
    CANTOREL_NEED(QRadioButton, radio_artist_album);
    CANTOREL_NEED(QGroupBox, groupBox_album);
    CANTOREL_NEED(QComboBox, comboBox_album);
    CANTOREL_NEED(QGroupBox, groupBox_artist);
    CANTOREL_NEED(QComboBox, comboBox_artist);
    CANTOREL_NEED(QCheckBox, checkBox_artist_add);
    CANTOREL_NEED(QGroupBox, groupBox_year);
    CANTOREL_NEED(QComboBox, comboBox_year);
    CANTOREL_NEED(QGroupBox, groupBox_gener);
    CANTOREL_NEED(QComboBox, comboBox_gener);
    CANTOREL_NEED(QGroupBox, groupBox_convert);
    CANTOREL_NEED(QCheckBox, checkBox_T2S);
    CANTOREL_NEED(QCheckBox, checkBox_S2T);
    CANTOREL_NEED(QComboBox, comboBox_convert);
    CANTOREL_NEED(QGroupBox, groupBox_replace);
    CANTOREL_NEED(QCheckBox, checkBox_replaceTitle);
    CANTOREL_NEED(QCheckBox, checkBox_replaceArtist);
    CANTOREL_NEED(QCheckBox, checkBox_replaceAlbum);
    CANTOREL_NEED(QLineEdit, lineEdit_Find);
    CANTOREL_NEED(QLineEdit, lineEdit_replace);
    CANTOREL_NEED(QCheckBox, checkBox_Regular);
#undef CANTOREL_NEED
    m_formLoaded = FormLoader::checkFound(FORM, missing);
}

void Id3Modifier::init_widgets()
{
    for (QComboBox *c : findChildren<QComboBox *>())
        c->setView(new QListView(c));
    for (QGroupBox *g : findChildren<QGroupBox *>()) {
        if (g->objectName().startsWith(QLatin1String("groupBox_")))
            g->setCheckable(true);
    }
    refill(comboBox_filenameSeparator, TagToolCorrelation::STRS_FILENAME_SEPARATORS, 0);
    refill(comboBox_renameSepatator, TagToolCorrelation::STRS_RENAME_SEPARATORS, 0);
    refill(comboBox_convert, TagToolCorrelation::STRS_CONVERT_TEXTS, 0);
    for (QComboBox *c : { comboBox_album, comboBox_artist, comboBox_year, comboBox_gener })
        c->setEditable(true);
    // First part "艺术家", second "标题", third "无" in both groups.
    const int artist = 1;
    refill(comboBox_firstFilename, fieldTexts(), artist);
    refill(comboBox_firstRename, fieldTexts(), artist);
    onFirstPartChanged(comboBox_firstFilename, comboBox_secondFilename, comboBox_thirdFilename);
    onFirstPartChanged(comboBox_firstRename, comboBox_secondRename, comboBox_thirdRename);
}

void Id3Modifier::bindingSignal()
{
    connect(comboBox_firstFilename, &QComboBox::currentIndexChanged, this, [this] {
        onFirstPartChanged(comboBox_firstFilename, comboBox_secondFilename, comboBox_thirdFilename);
    });
    connect(comboBox_secondFilename, &QComboBox::currentIndexChanged, this, [this] {
        onSecondPartChanged(comboBox_firstFilename, comboBox_secondFilename,
                            comboBox_thirdFilename);
    });
    connect(comboBox_firstRename, &QComboBox::currentIndexChanged, this, [this] {
        onFirstPartChanged(comboBox_firstRename, comboBox_secondRename, comboBox_thirdRename);
    });
    connect(comboBox_secondRename, &QComboBox::currentIndexChanged, this, [this] {
        onSecondPartChanged(comboBox_firstRename, comboBox_secondRename, comboBox_thirdRename);
    });
    for (QGroupBox *g :
         { groupBox_filename, groupBox_rename, groupBox_exchange, groupBox_album, groupBox_artist,
           groupBox_year, groupBox_gener, groupBox_convert, groupBox_replace })
        connect(g, &QGroupBox::toggled, this, [this, g](bool on) { onExclusiveToggled(g, on); });
    connect(checkBox_T2S, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            checkBox_S2T->setChecked(false);
    });
    connect(checkBox_S2T, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            checkBox_T2S->setChecked(false);
    });
    for (QCheckBox *c : { checkBox_replaceTitle, checkBox_replaceArtist, checkBox_replaceAlbum }) {
        connect(c, &QCheckBox::toggled, this, [this](bool on) {
            if (!on && !checkBox_replaceTitle->isChecked() && !checkBox_replaceArtist->isChecked()
                && !checkBox_replaceAlbum->isChecked())
                checkBox_replaceTitle->setChecked(true);
        });
    }
}

void Id3Modifier::onExclusiveToggled(QGroupBox *box, bool checked)
{
    if (!checked)
        return;
    if (box == groupBox_filename || box == groupBox_rename) {
        (box == groupBox_filename ? groupBox_rename : groupBox_filename)->setChecked(false);
        for (QGroupBox *g : { groupBox_exchange, groupBox_album, groupBox_artist, groupBox_year,
                              groupBox_gener, groupBox_convert, groupBox_replace })
            g->setChecked(false);
        return;
    }
    groupBox_filename->setChecked(false);
    groupBox_rename->setChecked(false);
}

void Id3Modifier::onFirstPartChanged(QComboBox *first, QComboBox *second, QComboBox *third)
{
    QStringList items { TagToolCorrelation::STRS_INFO_PART_NONE };
    for (const QString &f : fieldTexts()) {
        if (f != first->currentText())
            items << f;
    }
    refill(second, items, 1);
    onSecondPartChanged(first, second, third);
}

void Id3Modifier::onSecondPartChanged(QComboBox *first, QComboBox *second, QComboBox *third)
{
    const bool none = second->currentIndex() <= 0;
    QStringList items { TagToolCorrelation::STRS_INFO_PART_NONE };
    for (const QString &f : fieldTexts()) {
        if (f != first->currentText() && (none || f != second->currentText()))
            items << f;
    }
    refill(third, items, 0);
    third->setEnabled(!none);
}

int Id3Modifier::partOf(const QComboBox *combo)
{
    if (!combo->isEnabled())
        return -1;
    return int(fieldTexts().indexOf(combo->currentText()));
}

void Id3Modifier::fillValueLists()
{
    const QList<QPair<QComboBox *, int>> lists = {
        { comboBox_artist, 1 }, { comboBox_album, 2 }, { comboBox_year, 3 }, { comboBox_gener, 4 }
    };
    QList<QStringList> infos;
    if (owner.getMusicInfos) {
        for (int row : std::as_const(rows))
            infos << owner.getMusicInfos(row);
    }
    for (const auto &[combo, field] : lists) {
        const QString typed = combo->currentText();
        const bool keepTyped = !typed.isEmpty() && combo->findText(typed) < 0;
        QStringList values;
        // Distinct values in first-seen order; the set keeps this linear in
        // the number of rows however many distinct values there are.
        QSet<QString> seen;
        if (keepTyped) {
            values << typed;
            seen.insert(typed);
        }
        for (const QStringList &info : std::as_const(infos)) {
            const QString v = field < info.size() ? info.at(field) : QString();
            if (!v.isEmpty() && !seen.contains(v)) {
                seen.insert(v);
                values << v;
            }
        }
        refill(combo, values, values.isEmpty() ? -1 : 0);
        if (values.isEmpty())
            combo->setEditText(QString());
    }
}

void Id3Modifier::refreshSelection()
{
    if (!owner.getSelectedMusicRows)
        return;
    const QList<int> now = owner.getSelectedMusicRows();
    if (now == rows)
        return;
    rows = now;
    fillValueLists();
}

bool Id3Modifier::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate && m_formLoaded)
        refreshSelection();
    return QDialog::event(e);
}

void Id3Modifier::readSettings()
{
    using DB = DataBaseCorrelation;
    groupBox_filename->setChecked(DB::getSetting(Setting::GetFilename) == 1);
    groupBox_rename->setChecked(DB::getSetting(Setting::InfoRename) == 1);
    groupBox_exchange->setChecked(DB::getSetting(Setting::Exchange) == 1);
    groupBox_album->setChecked(DB::getSetting(Setting::ModifyAlb) == 1);
    groupBox_artist->setChecked(DB::getSetting(Setting::ModifyArt) == 1);
    checkBox_artist_add->setChecked(DB::getSetting(Setting::ArtistAnd) == 1);
    groupBox_year->setChecked(DB::getSetting(Setting::ModifyYear) == 1);
    groupBox_gener->setChecked(DB::getSetting(Setting::ModifyGen) == 1);
    groupBox_convert->setChecked(DB::getSetting(Setting::Convert) == 1);
    checkBox_T2S->setChecked(DB::getSetting(Setting::CovtT2S) == 1);
    checkBox_S2T->setChecked(!checkBox_T2S->isChecked() && DB::getSetting(Setting::CovtS2T) == 1);
    groupBox_replace->setChecked(DB::getSetting(Setting::Replace) == 1);
    checkBox_Regular->setChecked(DB::getSetting(Setting::Regular) == 1);
    const int mode = DB::getSetting(Setting::ExchgMode);
    (mode == 1       ? radio_title_album
         : mode == 2 ? radio_artist_album
                     : radio_title_artist)
        ->setChecked(true);
    const int other = DB::getSetting(Setting::OhertCovt);
    comboBox_convert->setCurrentIndex(other >= 0 && other < comboBox_convert->count() ? other : 0);
    lineEdit_Find->setText(DB::getSetting(Setting::FindText));
    lineEdit_replace->setText(DB::getSetting(Setting::ReplText));
    // Stored choices may contradict each other (the defaults check the swap
    // group); the split and rename groups win, as when they are checked.
    if (groupBox_filename->isChecked())
        onExclusiveToggled(groupBox_filename, true);
    else if (groupBox_rename->isChecked())
        onExclusiveToggled(groupBox_rename, true);
}

void Id3Modifier::writeSettings() const
{
    using DB = DataBaseCorrelation;
    DB::setSetting(Setting::GetFilename, groupBox_filename->isChecked() ? 1 : 0);
    DB::setSetting(Setting::InfoRename, groupBox_rename->isChecked() ? 1 : 0);
    DB::setSetting(Setting::Exchange, groupBox_exchange->isChecked() ? 1 : 0);
    DB::setSetting(Setting::ModifyAlb, groupBox_album->isChecked() ? 1 : 0);
    DB::setSetting(Setting::ModifyArt, groupBox_artist->isChecked() ? 1 : 0);
    DB::setSetting(Setting::ArtistAnd, checkBox_artist_add->isChecked() ? 1 : 0);
    DB::setSetting(Setting::ModifyYear, groupBox_year->isChecked() ? 1 : 0);
    DB::setSetting(Setting::ModifyGen, groupBox_gener->isChecked() ? 1 : 0);
    DB::setSetting(Setting::Convert, groupBox_convert->isChecked() ? 1 : 0);
    DB::setSetting(Setting::CovtT2S, checkBox_T2S->isChecked() ? 1 : 0);
    DB::setSetting(Setting::CovtS2T, checkBox_S2T->isChecked() ? 1 : 0);
    DB::setSetting(Setting::Replace, groupBox_replace->isChecked() ? 1 : 0);
    DB::setSetting(Setting::Regular, checkBox_Regular->isChecked() ? 1 : 0);
    DB::setSetting(Setting::ExchgMode, options().exchangeMode);
    DB::setSetting(Setting::OhertCovt, comboBox_convert->currentIndex());
    DB::setSetting(Setting::FindText, lineEdit_Find->text());
    DB::setSetting(Setting::ReplText, lineEdit_replace->text());
}

TagToolOptions Id3Modifier::options() const
{
    TagToolOptions o;
    if (!m_formLoaded)
        return o;
    o.split = groupBox_filename->isChecked();
    o.splitSeparator = comboBox_filenameSeparator->currentText();
    o.splitParts = { partOf(comboBox_firstFilename), partOf(comboBox_secondFilename),
                     partOf(comboBox_thirdFilename) };
    o.rename = groupBox_rename->isChecked();
    o.renameSeparator = comboBox_renameSepatator->currentText();
    o.renameParts = { partOf(comboBox_firstRename), partOf(comboBox_secondRename),
                      partOf(comboBox_thirdRename) };
    o.exchange = groupBox_exchange->isChecked();
    o.exchangeMode = radio_title_album->isChecked() ? 1 : radio_artist_album->isChecked() ? 2 : 0;
    o.modifyAlbum = groupBox_album->isChecked();
    o.album = comboBox_album->currentText();
    o.modifyArtist = groupBox_artist->isChecked();
    o.artist = comboBox_artist->currentText();
    o.artistAdd = checkBox_artist_add->isChecked();
    o.modifyYear = groupBox_year->isChecked();
    o.year = comboBox_year->currentText();
    o.modifyGenre = groupBox_gener->isChecked();
    o.genre = comboBox_gener->currentText();
    o.convert = groupBox_convert->isChecked();
    o.t2s = checkBox_T2S->isChecked();
    o.s2t = checkBox_S2T->isChecked();
    o.otherConvert = comboBox_convert->currentIndex();
    o.replace = groupBox_replace->isChecked();
    o.replaceTitle = checkBox_replaceTitle->isChecked();
    o.replaceArtist = checkBox_replaceArtist->isChecked();
    o.replaceAlbum = checkBox_replaceAlbum->isChecked();
    o.findText = lineEdit_Find->text();
    o.replText = lineEdit_replace->text();
    o.regular = checkBox_Regular->isChecked();
    return o;
}

QStringList Id3Modifier::splitFilenameMusicInfo(const QStringList &fields,
                                                const QString &path) const
{
    const TagToolOptions o = options();
    return TagToolCorrelation::splitFilenameMusicInfo(fields, path, o.splitSeparator, o.splitParts);
}

QStringList Id3Modifier::exchangeMusicInfo(const QStringList &fields) const
{
    return TagToolCorrelation::exchangeMusicInfo(fields, options().exchangeMode);
}

QStringList Id3Modifier::modifyMusicInfo(const QStringList &fields) const
{
    return TagToolCorrelation::modifyMusicInfo(fields, options());
}

QStringList Id3Modifier::convertMusicInfo(const QStringList &fields) const
{
    const TagToolOptions o = options();
    return TagToolCorrelation::convertMusicInfo(fields, o.t2s, o.s2t, o.otherConvert);
}

QStringList Id3Modifier::replaceMusicInfo(const QStringList &fields) const
{
    const TagToolOptions o = options();
    return TagToolCorrelation::replaceMusicInfo(fields, o, TagToolCorrelation::findRegex(o));
}

QString Id3Modifier::renameFromMusicInfo(const QString &path) const
{
    const TagToolOptions o = options();
    return TagToolCorrelation::renameFromMusicInfo(path, o.renameSeparator, o.renameParts);
}

bool Id3Modifier::writeInfoToMusic(const QString &path, const QStringList &fields) const
{
    return TagToolCorrelation::writeInfoToMusic(path, fields);
}

int Id3Modifier::applyHandleMusicInfos()
{
    if (!m_formLoaded)
        return 0;
    if (owner.getSelectedMusicRows)
        rows = owner.getSelectedMusicRows();
    const QStringList paths
        = owner.getMusicsFromTable ? owner.getMusicsFromTable(rows) : QStringList();
    const TagToolOptions o = options();
    const QRegularExpression regex = TagToolCorrelation::findRegex(o);
    const QString word = o.rename ? tr("文件名") : tr("的 ID3 信息");
    const int total = int(qMin(rows.size(), paths.size()));

    std::unique_ptr<ProgressWindow> progress;
    if (total >= TagToolCorrelation::INT_MIN_SHOW_PROGRESSWINDOW) {
        progress = std::make_unique<ProgressWindow>(tr("修改音乐%1...").arg(word), 1, total, this);
        progress->show();
    }
    int count = 0;
    QStringList failed;
    for (int i = 0; i < total; ++i) {
        const QString &path = paths.at(i);
        if (progress) {
            if (!progress->isRunning)
                break;
            progress->setValue(i + 1);
            progress->setMessage(path, 1);
            if (!progress->isRunning)
                break;
        }
        if (o.rename) {
            const QString name
                = TagToolCorrelation::renameFromMusicInfo(path, o.renameSeparator, o.renameParts);
            if (name.isEmpty())
                continue;
            if (owner.updateMusicFilename)
                owner.updateMusicFilename(rows.at(i), name);
            ++count;
        } else {
            QStringList fields;
            QString why;
            if (!TagToolCorrelation::handleMusicInfo(path, o, regex, &fields, &why)) {
                failed << tr("%1：%2").arg(path, why);
                continue;
            }
            if (owner.updateMusicInfos_id3)
                owner.updateMusicInfos_id3(rows.at(i), fields);
            ++count;
        }
    }
    if (progress)
        progress->closeWindow();
    writeSettings();
    // Marked first: the editor's re-render notice must not replace this report.
    if (o.rename && count > 0 && owner.setSaveTip)
        owner.setSaveTip();
    if (owner.showMessage)
        owner.showMessage(tr("已成功修改%1首音乐%2！").arg(count).arg(word));
    if (!failed.isEmpty()) {
        // The files that could not be written are as they were; the user
        // learns which and why.
        const int shown = 10;
        QString text = tr("有%1首音乐的信息未能保存，这些文件保持原样：").arg(failed.size());
        text += QLatin1Char('\n') + QStringList(failed.mid(0, shown)).join(QLatin1Char('\n'));
        if (failed.size() > shown)
            text += QLatin1Char('\n') + tr("……等%1首").arg(failed.size());
        Dialogs::warning(this, tr("修改音乐信息"), text);
    }
    return count;
}

void Id3Modifier::onOK()
{
    applyHandleMusicInfos();
    close();
}

void Id3Modifier::tellClosed()
{
    if (!m_told && owner.setId3WindowIsNone) {
        m_told = true;
        owner.setId3WindowIsNone();
    }
}

void Id3Modifier::closeEvent(QCloseEvent *e)
{
    tellClosed();
    QDialog::closeEvent(e);
}

void Id3Modifier::done(int result)
{
    // Escape ends the dialog without a close event.
    tellClosed();
    QDialog::done(result);
}
