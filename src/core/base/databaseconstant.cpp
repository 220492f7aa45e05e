// SPDX-License-Identifier: GPL-3.0-or-later
#include "databaseconstant.h"

namespace {

QString lines(const QStringList &l)
{
    return l.join(QLatin1Char('\n'));
}

QString fields(const QStringList &f)
{
    return f.join(QLatin1Char('\t'));
}

QString lead(int spaces, const QString &text)
{
    return QString(spaces, QLatin1Char(' ')) + text;
}

} // namespace

const QList<DataBaseConstant::TemplateRow> &DataBaseConstant::defaultTemplates()
{
    static const QList<TemplateRow> rows = [] {
        const QString wpl = lines({
            QStringLiteral("<?wpl version=\"1.0\"?>"),
            QStringLiteral("<smil>"),
            lead(4, QStringLiteral("<head>")),
            lead(8,
                 QStringLiteral("<meta name=\"Generator\" content=\"Microsoft Windows Media Player "
                                "-- 12.0.18362.1411\"/>")),
            lead(8, QStringLiteral("<meta name=\"ItemCount\" content=\"[!Count]\"/>")),
            lead(8, QStringLiteral("<meta name=\"IsFavorite\"/>")),
            lead(8, QStringLiteral("<meta name=\"ContentPartnerListID\"/>")),
            lead(8, QStringLiteral("<meta name=\"ContentPartnerNameType\"/>")),
            lead(8, QStringLiteral("<meta name=\"ContentPartnerName\"/>")),
            lead(8, QStringLiteral("<meta name=\"Subtitle\"/>")),
            lead(8, QStringLiteral("<author/>")),
            lead(8, QStringLiteral("<title>[!Playlist]</title>")),
            lead(4, QStringLiteral("</head>")),
            lead(4, QStringLiteral("<body>")),
            lead(8, QStringLiteral("<seq>")),
            QStringLiteral("{{---") + QString(12, QLatin1Char(' '))
                + QStringLiteral("<media src=\"[!Path2]\"/>---}}"),
            lead(8, QStringLiteral("</seq>")),
            lead(4, QStringLiteral("</body>")),
            QStringLiteral("</smil>"),
        });
        const QString pls = lines({
            QStringLiteral("[playlist]"),
            QStringLiteral("{{---"),
            QStringLiteral("File[!Index]=[!Path2]"),
            QStringLiteral("Title[!Index]=[!Title]"),
            QStringLiteral("Length[!Index]=[!Lenght]---}}"),
            QStringLiteral("NumberOfEntries=[!Count]"),
            QStringLiteral("Version=2"),
            QString(),
        });
        const QString extm3u = lines({
            QStringLiteral("#EXTM3U"),
            QStringLiteral("{{---"),
            QStringLiteral("#EXTINF:[!Lenght],[!Title]-[!Atrist]《[!Album]》"),
            QStringLiteral("[!Path2]"),
            QStringLiteral("---}}"),
        });
        const QString txt = lines({
            QStringLiteral("#本模板主要是以提取音乐信息用，没什么标准格式，大家根据需要修改"),
            QString(),
            QStringLiteral("音乐总数：[!Count]"),
            QStringLiteral("{{---文件路径=[!FileName]"),
            QStringLiteral("音乐格式=[!ExtName]"),
            QStringLiteral("歌名=[!Title]"),
            QStringLiteral("艺术家=[!Atrist]"),
            QStringLiteral("专辑=[!Album]"),
            QStringLiteral("长度=[!Lenght]"),
            QStringLiteral("文件尺寸=[!Size]"),
            QStringLiteral("---}}"),
        });
        const QString xls = lines({
            QStringLiteral("#本模板主要是以提取音乐信息用，大家根据需要修改."),
            QStringLiteral("#修注意:信息之间需要用制表符分隔，不知道制表符的请百度 (づ￣3￣)づ "),
            QStringLiteral("#虽是文本文件，但可以用Excel打开，调整美化后再存在真正的Excel文档。"),
            QString(),
            fields({ QStringLiteral("合计"), QStringLiteral("[!Count]") }),
            fields({ QStringLiteral("序号"), QStringLiteral("路径"), QStringLiteral("音乐类型"),
                     QStringLiteral("歌曲名称"), QStringLiteral("艺术家"), QStringLiteral("专辑"),
                     QStringLiteral("播放时间"), QStringLiteral("文件尺寸") }),
            QStringLiteral("{{---")
                + fields({ QStringLiteral("[!Index]"), QStringLiteral("[!Path]"),
                           QStringLiteral("[!ExtName]"), QStringLiteral("[!Title]"),
                           QStringLiteral("[!Atrist]"), QStringLiteral("[!Album]"),
                           QStringLiteral("[!Lenght]"), QStringLiteral("[!Size]") }),
            QStringLiteral("---}}"),
        });
        const QString path2 = QStringLiteral("[!Path2]");
        return QList<TemplateRow> {
            { QStringLiteral("默认m3u模板"), QStringLiteral("m3u"), QStringLiteral("自动生成"), 1,
              path2 },
            { QStringLiteral("默认wpl模板"), QStringLiteral("wpl"), QStringLiteral("自动生成"), 2,
              wpl },
            { QStringLiteral("默认pls模板"), QStringLiteral("pls"), QString(), 3, pls },
            { QStringLiteral("m3u8 模板"), QStringLiteral("m3u8"),
              QStringLiteral("与 m3u 格式一样"), 4, path2 },
            { QStringLiteral("m3u扩展版"), QStringLiteral("m3u"),
              QStringLiteral("一般U盘歌单用不上此格式"), 6, extm3u },
            { QStringLiteral("获取音乐信息"), QStringLiteral("txt"),
              QStringLiteral("本模板可随意修改"), 7, txt },
            { QStringLiteral("获取音乐信息到表格"), QStringLiteral("xls"),
              QStringLiteral("虽是文本文件，但可用excel打开"), 8, xls },
        };
    }();
    return rows;
}
