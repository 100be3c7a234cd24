#include "shell/common/export_file.h"

#include "runtime/dialogs.h"
#include "runtime/dw/datacore.h"
#include "runtime/dw/saveas.h"
#include "runtime/files.h"
#include "shell/common/wait_cursor.h"

#include <QFileInfo>

namespace shell {

namespace {

const QString kTitle = QStringLiteral("提示信息");

} // namespace

bool exportTableFile(const std::function<bool(const QString& path, QString* why)>& save)
{
    const QString path = rt::chosenSaveFile(
        rt::dialogs().saveFile(QStringLiteral("请选择导出文件"), QString(),
                               QStringLiteral("Excel 工作簿 (*.xlsx);;Word 文档 (*.doc)")),
        kTitle, {QStringLiteral("xlsx"), QStringLiteral("doc")}, QStringLiteral("xlsx"), QStringLiteral("Excel 工作簿"));
    if (path.isEmpty()) return false;

    WaitCursor wait;
    const QFileInfo existing(path);
    if (existing.exists()) {
        if (rt::MessageBox(kTitle, QStringLiteral("原文件已经存在, 是否覆盖 ?"), rt::Icon::Question, rt::Buttons::YesNo, 1)
            == 2)
            return false;
        // The old file is replaced only by the finished new one; what cannot
        // be replaced at all (a folder of that name) is reported as before.
        if (!existing.isFile()) {
            rt::MessageBox(kTitle, QStringLiteral("删除原文件失败, 该文件可能正在被使用 !"), rt::Icon::Information);
            return false;
        }
    }
    QString why;
    if (!save || !save(path, &why)) {
        rt::MessageBox(kTitle, QStringLiteral("导出数据出错. 不能写入文件 !\n") + rt::saveFailure(path, why),
                       rt::Icon::Exclamation);
        return false;
    }
    rt::MessageBox(kTitle, QStringLiteral("数据导出成功 !"), rt::Icon::Exclamation);
    return true;
}

rt::SaveAsType exportTypeOf(const QString& path)
{
    // Word opens an HTML table as a document; a workbook it cannot.
    return QFileInfo(path).suffix().compare(QLatin1String("doc"), Qt::CaseInsensitive) == 0 ? rt::SaveAsType::HTMLTable
                                                                                            : rt::SaveAsType::XLSX;
}

bool gf_export_data4(const rt::DataCore& grid)
{
    return exportTableFile([&grid](const QString& path, QString* why) {
        if (grid.SaveAs(path, exportTypeOf(path), true) == 1) return true;
        *why = rt::lastSaveAsFailure().why;
        return false;
    });
}

} // namespace shell
