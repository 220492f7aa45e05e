// SPDX-License-Identifier: GPL-3.0-or-later
#include "matchaddmusics.h"

#include "databasecorrelation.h"
#include "dialogs.h"
#include "filecorrelation.h"
#include "folderanalysis.h"
#include "formloader.h"
#include "playlistwindow.h"
#include "progresswindow.h"
#include "tagconstant.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QToolButton>

#include <memory>

namespace {

const QString FORM = QStringLiteral("matchAddMusics.ui");
constexpr int TEXT_CRITERIA = 7; // criteria 0 to 6 are remembered

const TextSetting &checkStateKey(int mode)
{
    static const TextSetting *keys[]
        = { &Setting::CheckStateAdd, &Setting::CheckStateDel, &Setting::CheckStateFind };
    return *keys[mode];
}

const TextSetting &matchTextKey(int mode)
{
    static const TextSetting *keys[]
        = { &Setting::MatchTextAdd, &Setting::MatchTextDel, &Setting::MatchTextFind };
    return *keys[mode];
}

const IntSetting &subKey(int mode)
{
    static const IntSetting *keys[] = { &Setting::SubAdd, &Setting::SubDel, &Setting::SubFind };
    return *keys[mode];
}

const IntSetting &regKey(int mode)
{
    static const IntSetting *keys[] = { &Setting::RegAdd, &Setting::RegDel, &Setting::RegFind };
    return *keys[mode];
}

const IntSetting &caseKey(int mode)
{
    static const IntSetting *keys[] = { &Setting::CaseAdd, &Setting::CaseDel, &Setting::CaseFind };
    return *keys[mode];
}

// The word of a text criterion in its warnings.
QString criterionWord(int criterion)
{
    switch (criterion) {
    case MusicMatchCriteria::Extension:
        return QObject::tr("扩展名");
    case MusicMatchCriteria::Filename:
        return QObject::tr("文件名");
    case MusicMatchCriteria::Title:
        return QObject::tr("音乐标题");
    case MusicMatchCriteria::Artist:
        return QObject::tr("艺术家");
    case MusicMatchCriteria::Album:
        return QObject::tr("专辑名称");
    case MusicMatchCriteria::Genre:
        return QObject::tr("流派");
    case MusicMatchCriteria::Year:
        return QObject::tr("年代");
    default:
        return QString();
    }
}

// The inputs are stored joined by "|", and a regular expression often holds
// one: inside a field "%" and "|" are kept as "%25" and "%7C", so a stored
// input never shifts the fields after it. Inputs without either character
// are stored as they are.
QString encodeField(QString text)
{
    return text.replace(QLatin1Char('%'), QStringLiteral("%25"))
        .replace(QLatin1Char('|'), QStringLiteral("%7C"));
}

QString decodeField(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('%') && i + 2 < text.size()) {
            const QStringView code = QStringView(text).mid(i + 1, 2);
            if (code.compare(QLatin1String("7C"), Qt::CaseInsensitive) == 0) {
                out += QLatin1Char('|');
                i += 2;
                continue;
            }
            if (code == QLatin1String("25")) {
                out += QLatin1Char('%');
                i += 2;
                continue;
            }
        }
        out += text.at(i);
    }
    return out;
}

} // namespace

MatchAddMusics::MatchAddMusics(PlaylistWindow *parent, int mode_, const QString &path_)
    : QDialog(parent)
    , mode(qBound(0, mode_, 2))
    , path(path_)
    , m_editor(parent)
{
    // Run on the editor's stack; the editor reads the choice afterwards.
    if (!FormLoader::openForm(this, FORM, &MatchAddMusics::find_widgets, m_formLoaded,
                              FormLoader::OnClose::Keep))
        return;
    init_widgets();
    readSettings();
    bindingSignal();
    m_changed = false;
}

void MatchAddMusics::find_widgets()
{
    QStringList missing;
#define CANTOREL_NEED(type, name) name = FormLoader::need<type>(this, #name, missing)
    CANTOREL_NEED(QCheckBox, checkBox_path);
    CANTOREL_NEED(QComboBox, comboBox_path);
    CANTOREL_NEED(QCheckBox, checkBox_extension);
    CANTOREL_NEED(QComboBox, comboBox_extension);
    CANTOREL_NEED(QCheckBox, checkBox_filename);
    CANTOREL_NEED(QLineEdit, lineEdit_filename);
    CANTOREL_NEED(QCheckBox, checkBox_title);
    CANTOREL_NEED(QLineEdit, lineEdit_title);
    CANTOREL_NEED(QCheckBox, checkBox_artist);
    CANTOREL_NEED(QLineEdit, lineEdit_artist);
    CANTOREL_NEED(QCheckBox, checkBox_album);
    CANTOREL_NEED(QLineEdit, lineEdit_album);
    CANTOREL_NEED(QCheckBox, checkBox_gener);
    CANTOREL_NEED(QLineEdit, lineEdit_gener);
    CANTOREL_NEED(QCheckBox, checkBox_year);
    CANTOREL_NEED(QComboBox, comboBox_year);
    CANTOREL_NEED(QLineEdit, lineEdit_year);
    CANTOREL_NEED(QCheckBox, checkBox_cdate);
    CANTOREL_NEED(QDateTimeEdit, dateTimeEdit_create);
    CANTOREL_NEED(QComboBox, comboBox_cdate);
    CANTOREL_NEED(QCheckBox, checkBox_mdate);
    CANTOREL_NEED(QDateTimeEdit, dateTimeEdit_modify);
    CANTOREL_NEED(QComboBox, comboBox_mdate);
    CANTOREL_NEED(QCheckBox, checkBox_length);
    CANTOREL_NEED(QComboBox, comboBox_length);
    CANTOREL_NEED(QSpinBox, spinBox_length);
    CANTOREL_NEED(QCheckBox, checkBox_size);
    CANTOREL_NEED(QComboBox, comboBox_size);
    CANTOREL_NEED(QDoubleSpinBox, spinBox_size);
    CANTOREL_NEED(QComboBox, comboBox_unit);
    CANTOREL_NEED(QCheckBox, checkBox_regular);
    CANTOREL_NEED(QCheckBox, checkBox_case);
    CANTOREL_NEED(QFrame, frame_path);
    CANTOREL_NEED(QLineEdit, lineEdit_path);
    CANTOREL_NEED(QToolButton, toolButton_path);
    CANTOREL_NEED(QCheckBox, checkBox_sub);
    CANTOREL_NEED(QPushButton, pushButton_Ok);
#undef CANTOREL_NEED
    m_formLoaded = FormLoader::checkFound(FORM, missing);
}

void MatchAddMusics::init_widgets()
{
    m_loading = true;
    static const char *words[] = { "添加", "删除", "查找" };
    static const char *icons[] = { "addSenior.png", "delSenior.png", "search.png" };
    const QString word = tr(words[mode]);
    setWindowTitle(tr("按匹配条件%1音乐").arg(word));
    setWindowIcon(QIcon(QStringLiteral(":/toolbar/images/") + QString::fromLatin1(icons[mode])));
    pushButton_Ok->setText(word);
    setFixedHeight(INT_FIXED_HEIGHT);

    if (mode == 0) {
        checkBox_path->hide();
        comboBox_path->hide();
    } else {
        frame_path->hide();
        checkBox_sub->setChecked(false);
        checkBox_sub->setEnabled(false);
        // The distinct folders of the editor's musics.
        QSet<QString> seen;
        if (m_editor) {
            for (const QString &m : m_editor->getMusicsFromTable()) {
                const QString folder = MatchCorrelation::folderOf(m);
                if (!seen.contains(folder)) {
                    seen.insert(folder);
                    comboBox_path->addItem(folder);
                }
            }
        }
    }
    comboBox_extension->addItem(QStringLiteral("mp3,flac,wav"));
    comboBox_extension->addItems(TagConstant::STRS_MUSIC_EXTENSIONS1);
    const QDateTime now = QDateTime::currentDateTime();
    dateTimeEdit_create->setDateTime(now);
    dateTimeEdit_modify->setDateTime(now);
    spinBox_length->setValue(180);
    spinBox_size->setValue(10.0);
    comboBox_unit->setCurrentIndex(2);

    for (int c = 0; c < MusicMatchCriteria::Count; ++c) {
        for (QWidget *input : criterionInputs(c))
            input->setGraphicsEffect(new QGraphicsOpacityEffect(input));
    }
    m_loading = false;
}

void MatchAddMusics::bindingSignal()
{
    for (int c = 0; c < MusicMatchCriteria::Count; ++c) {
        connect(criterionBox(c), &QCheckBox::toggled, this, [this, c] {
            updateOpacity(c);
            if (!m_loading && c != MusicMatchCriteria::Path)
                m_changed = true;
        });
        updateOpacity(c);
    }
    for (QCheckBox *option : { checkBox_regular, checkBox_case, checkBox_sub })
        connect(option, &QCheckBox::toggled, this, [this] {
            if (!m_loading)
                m_changed = true;
        });
    connect(lineEdit_path, &QLineEdit::textEdited, this, [this] { m_changed = true; });
}

QString MatchAddMusics::modeKey() const
{
    static const char *keys[] = { "Add", "Del", "Find" };
    return QString::fromLatin1(keys[mode]);
}

QCheckBox *MatchAddMusics::criterionBox(int criterion) const
{
    QCheckBox *boxes[] = { checkBox_path,   checkBox_extension, checkBox_filename, checkBox_title,
                           checkBox_artist, checkBox_album,     checkBox_gener,    checkBox_year,
                           checkBox_cdate,  checkBox_mdate,     checkBox_length,   checkBox_size };
    return boxes[criterion];
}

QList<QWidget *> MatchAddMusics::criterionInputs(int criterion) const
{
    switch (criterion) {
    case MusicMatchCriteria::Path:
        return { comboBox_path };
    case MusicMatchCriteria::Extension:
        return { comboBox_extension };
    case MusicMatchCriteria::Filename:
        return { lineEdit_filename };
    case MusicMatchCriteria::Title:
        return { lineEdit_title };
    case MusicMatchCriteria::Artist:
        return { lineEdit_artist };
    case MusicMatchCriteria::Album:
        return { lineEdit_album };
    case MusicMatchCriteria::Genre:
        return { lineEdit_gener };
    case MusicMatchCriteria::Year:
        return { comboBox_year, lineEdit_year };
    case MusicMatchCriteria::CreateTime:
        return { dateTimeEdit_create, comboBox_cdate };
    case MusicMatchCriteria::ModifyTime:
        return { dateTimeEdit_modify, comboBox_mdate };
    case MusicMatchCriteria::Length:
        return { comboBox_length, spinBox_length };
    case MusicMatchCriteria::Size:
        return { comboBox_size, spinBox_size, comboBox_unit };
    default:
        return {};
    }
}

void MatchAddMusics::updateOpacity(int criterion)
{
    const bool on = criterionBox(criterion)->isChecked();
    for (QWidget *input : criterionInputs(criterion)) {
        if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(input->graphicsEffect()))
            effect->setOpacity(on ? 1.0 : 0.5);
    }
}

// ---- settings ----

void MatchAddMusics::readSettings()
{
    m_loading = true;
    const QString states = DataBaseCorrelation::getSetting(checkStateKey(mode));
    QStringList texts = DataBaseCorrelation::getSetting(matchTextKey(mode)).split(QLatin1Char('|'));
    while (texts.size() < TEXT_CRITERIA)
        texts << QString();
    for (QString &t : texts)
        t = decodeField(t);
    for (int c = 0; c < TEXT_CRITERIA; ++c) {
        const bool on = c < states.size() && states.at(c) == QLatin1Char('1');
        // The location is no criterion of the add mode.
        criterionBox(c)->setChecked(on && !(mode == 0 && c == MusicMatchCriteria::Path));
    }
    if (mode != 0) {
        const int i = comboBox_path->findText(texts.at(0));
        if (i >= 0)
            comboBox_path->setCurrentIndex(i);
    }
    // Inputs are set with their signals blocked, so that reading a stored
    // empty field does not untick a criterion.
    {
        const QSignalBlocker b1(comboBox_extension);
        comboBox_extension->setEditText(texts.at(1));
    }
    QLineEdit *edits[]
        = { lineEdit_filename, lineEdit_title, lineEdit_artist, lineEdit_album, lineEdit_gener };
    for (int i = 0; i < 5; ++i) {
        const QSignalBlocker b(edits[i]);
        edits[i]->setText(texts.at(2 + i));
    }
    checkBox_sub->setChecked(mode == 0 && DataBaseCorrelation::getSetting(subKey(mode)) == 1);
    checkBox_regular->setChecked(DataBaseCorrelation::getSetting(regKey(mode)) == 1);
    checkBox_case->setChecked(DataBaseCorrelation::getSetting(caseKey(mode)) == 1);
    if (mode == 0) {
        QString start
            = DataBaseCorrelation::getDatabSetup(QString::fromLatin1(Setting::PathAdd), path)
                  .toString();
        if (start.isEmpty())
            start = path;
        lineEdit_path->setText(start);
    }
    for (int c = 0; c < MusicMatchCriteria::Count; ++c)
        updateOpacity(c);
    m_loading = false;
}

void MatchAddMusics::writeSettings() const
{
    QString states;
    for (int c = 0; c < TEXT_CRITERIA; ++c)
        states += criterionBox(c)->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
    const QStringList texts = { mode == 0 ? QString() : comboBox_path->currentText(),
                                comboBox_extension->currentText(),
                                lineEdit_filename->text(),
                                lineEdit_title->text(),
                                lineEdit_artist->text(),
                                lineEdit_album->text(),
                                lineEdit_gener->text() };
    DataBaseCorrelation::setSetting(checkStateKey(mode), states);
    QStringList stored;
    for (const QString &t : texts)
        stored << encodeField(t);
    DataBaseCorrelation::setSetting(matchTextKey(mode), stored.join(QLatin1Char('|')));
    DataBaseCorrelation::setSetting(subKey(mode), checkBox_sub->isChecked() ? 1 : 0);
    DataBaseCorrelation::setSetting(regKey(mode), checkBox_regular->isChecked() ? 1 : 0);
    DataBaseCorrelation::setSetting(caseKey(mode), checkBox_case->isChecked() ? 1 : 0);
    if (mode == 0)
        DataBaseCorrelation::updateDbSetup(QString::fromLatin1(Setting::PathAdd),
                                           lineEdit_path->text());
}

// ---- the state operations of the form ----

void MatchAddMusics::tick(int criterion)
{
    criterionBox(criterion)->setChecked(true);
    if (!m_loading && criterion != MusicMatchCriteria::Path)
        m_changed = true;
}

void MatchAddMusics::setStateByText(int criterion, const QString &text)
{
    if (m_loading)
        return;
    criterionBox(criterion)->setChecked(!text.isEmpty());
    m_changed = true;
}

void MatchAddMusics::setMusicPathState()
{
    tick(MusicMatchCriteria::Path);
}
void MatchAddMusics::setFilenameState()
{
    setStateByText(MusicMatchCriteria::Filename, lineEdit_filename->text());
}
void MatchAddMusics::setExtensionState()
{
    setStateByText(MusicMatchCriteria::Extension, comboBox_extension->currentText());
}
void MatchAddMusics::setTitleState()
{
    setStateByText(MusicMatchCriteria::Title, lineEdit_title->text());
}
void MatchAddMusics::setArtistState()
{
    setStateByText(MusicMatchCriteria::Artist, lineEdit_artist->text());
}
void MatchAddMusics::setAlbumState()
{
    setStateByText(MusicMatchCriteria::Album, lineEdit_album->text());
}
void MatchAddMusics::setGenerState()
{
    setStateByText(MusicMatchCriteria::Genre, lineEdit_gener->text());
}
void MatchAddMusics::setYearState()
{
    setStateByText(MusicMatchCriteria::Year, lineEdit_year->text());
}
void MatchAddMusics::setCreateTimeState()
{
    if (!m_loading)
        tick(MusicMatchCriteria::CreateTime);
}
void MatchAddMusics::setModifyTimeState()
{
    if (!m_loading)
        tick(MusicMatchCriteria::ModifyTime);
}
void MatchAddMusics::setLengthState()
{
    if (!m_loading)
        tick(MusicMatchCriteria::Length);
}
void MatchAddMusics::setSizeState()
{
    if (!m_loading)
        tick(MusicMatchCriteria::Size);
}

void MatchAddMusics::onBrowsePath()
{
    const QString folder
        = Dialogs::getExistingDirectory(this, tr("指定开始匹配位置"), lineEdit_path->text());
    if (folder.isEmpty())
        return;
    lineEdit_path->setText(FileCorrelation::nativePath(folder));
    m_changed = true;
}

// ---- checking and confirming ----

MusicMatchCriteria MatchAddMusics::criteria() const
{
    MusicMatchCriteria c;
    for (int i = 0; i < MusicMatchCriteria::Count; ++i)
        c.ticked[i] = criterionBox(i)->isChecked();
    if (mode == 0)
        c.ticked[MusicMatchCriteria::Path] = false;
    c.folder = comboBox_path->currentText();
    c.extensions = comboBox_extension->currentText();
    c.filename = lineEdit_filename->text();
    c.title = lineEdit_title->text();
    c.artist = lineEdit_artist->text();
    c.album = lineEdit_album->text();
    c.genre = lineEdit_gener->text();
    c.yearCompare = comboBox_year->currentIndex();
    c.year = lineEdit_year->text();
    c.createCompare = comboBox_cdate->currentIndex();
    c.createTime = dateTimeEdit_create->dateTime().toSecsSinceEpoch();
    c.modifyCompare = comboBox_mdate->currentIndex();
    c.modifyTime = dateTimeEdit_modify->dateTime().toSecsSinceEpoch();
    c.lengthCompare = comboBox_length->currentIndex();
    c.length = spinBox_length->value();
    c.sizeCompare = comboBox_size->currentIndex();
    c.size = spinBox_size->value();
    c.sizeUnit = comboBox_unit->currentIndex();
    c.regular = checkBox_regular->isChecked();
    c.ignoreCase = checkBox_case->isChecked();
    return c;
}

bool MatchAddMusics::checkInputs()
{
    using C = MusicMatchCriteria;
    const C c = criteria();
    if (mode == 0 && !QFileInfo(FileCorrelation::nativePath(lineEdit_path->text())).isDir()) {
        Dialogs::warning(this, tr("开始位置错误"), tr("请指定正确的开始位置！"));
        lineEdit_path->setFocus();
        return false;
    }
    bool any = false;
    for (int i = 0; i < C::Count; ++i)
        any = any || c.ticked[i];
    if (!any) {
        Dialogs::warning(this, tr("参数错误"),
                         tr("至少需要启用一项匹配条件，且启用后输入正确的匹配条件！"));
        return false;
    }
    const QList<QPair<int, QString>> texts
        = { { C::Extension, c.extensions }, { C::Filename, c.filename }, { C::Title, c.title },
            { C::Artist, c.artist },        { C::Album, c.album },       { C::Genre, c.genre } };
    for (const auto &[criterion, text] : texts) {
        if (c.ticked[criterion] && text.isEmpty()) {
            const QString word = criterionWord(criterion);
            Dialogs::warning(this, tr("%1匹配错误").arg(word), tr("“%1”内容不能为空！").arg(word));
            return false;
        }
    }
    if (c.ticked[C::Year]) {
        if (c.year.isEmpty()) {
            Dialogs::warning(this, tr("年代匹配错误"), tr("“年代”内容不能为空！"));
            return false;
        }
        bool number = false;
        c.year.trimmed().toLongLong(&number);
        if (c.yearCompare != C::Contains && !number) {
            Dialogs::warning(this, tr("年代匹配错误"),
                             tr("比较“年代”时内容必须为数值型！") + QLatin1Char('\n')
                                 + tr("比较时会提取音乐年代信息中的数值进行比对。"));
            return false;
        }
    }
    // An input that is no valid expression would match nothing; saying so
    // is more use than an empty result.
    QString reason;
    if (const std::optional<int> bad = MatchCorrelation::invalidExpression(c, &reason)) {
        const QString word = criterionWord(*bad);
        Dialogs::warning(this, tr("%1匹配错误").arg(word),
                         tr("“%1”不是有效的正则表达式：%2").arg(word, reason));
        return false;
    }
    return true;
}

QStringList MatchAddMusics::candidateMusics() const
{
    if (mode == 0)
        return FolderAnalysis::musicsInFolder(lineEdit_path->text(), checkBox_sub->isChecked());
    return m_editor ? m_editor->getMusicsFromTable() : QStringList();
}

void MatchAddMusics::onOK()
{
    if (!checkInputs())
        return;
    const MusicMatchCriteria c = criteria();
    const QStringList candidates = candidateMusics();

    std::unique_ptr<ProgressWindow> progress;
    if (candidates.size() >= INT_MIN_MUSICS_SHOW_PROGRESS) {
        progress = std::make_unique<ProgressWindow>(windowTitle(), 1, 1000, this);
        progress->show();
    }
    int lastCriterion = -1;
    const std::optional<QStringList> kept
        = MatchCorrelation::filterMusics(candidates, c, [&](int criterion, int done, int total) {
              if (!progress)
                  return true;
              if (!progress->isRunning)
                  return false;
              // Pending events run every 50 musics and at each new criterion,
              // which keeps the window painted without slowing the run.
              if (criterion != lastCriterion || done % 50 == 0) {
                  lastCriterion = criterion;
                  progress->setValue(total > 0 ? int(qint64(done) * 1000 / total) : 0);
                  progress->setMessage(criterionBox(criterion)->text(), 1);
              }
              return progress->isRunning;
          });
    if (progress)
        progress->closeWindow();
    if (!kept)
        return; // stopped by the user: the dialog stays open
    musics = *kept;
    writeSettings();
    isOK = true;
    accept();
}

bool MatchAddMusics::confirmCancel()
{
    if (isOK || m_cancelConfirmed || !m_changed)
        return true;
    const auto answer
        = Dialogs::question(this, tr("取消匹配音乐"), tr("是否确定要取消本次音乐匹配？"),
                            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
    m_cancelConfirmed = answer == QMessageBox::Ok;
    return m_cancelConfirmed;
}

void MatchAddMusics::reject()
{
    if (!confirmCancel())
        return;
    musics.clear();
    QDialog::reject();
}

void MatchAddMusics::closeEvent(QCloseEvent *event)
{
    if (!confirmCancel()) {
        event->ignore();
        return;
    }
    if (!isOK)
        musics.clear();
    QDialog::closeEvent(event);
}
