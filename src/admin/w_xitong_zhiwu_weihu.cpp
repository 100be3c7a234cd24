/*
 * Fits the kit's code table window to the job titles: the constructor names the window, its title
 * and the grid d_job_title, and saveRows() passes the table's columns and refusal texts to
 * saveCodesAndNames and returns its answer unchanged.
 */
#include "admin/w_xitong_zhiwu_weihu.h"

#include "grid/kit/code_name_save.h"

namespace admin {

w_xitong_zhiwu_weihu::w_xitong_zhiwu_weihu() :
    CodeTableWindow(QStringLiteral("w_xitong_zhiwu_weihu"), QStringLiteral("职务维护"), QStringLiteral("d_job_title"))
{ }

bool w_xitong_zhiwu_weihu::saveRows()
{
    // Static, so both descriptions are built at the first save and reused afterwards.
    static const kit::CodeNameTable table{QStringLiteral("job_title"), QStringLiteral("职务编号"),
                                          QStringLiteral("职务编号"), QStringLiteral("职务名称")};
    static const kit::CodeNameTexts texts{QStringLiteral("职务编号不能为空，请填写<职务编号>再保存!....."),
                                          QStringLiteral("职务名称不能为空，请填写<Is_职务名称>再保存!....."),
                                          QStringLiteral("<职务编号 >数据重复，请重新输入!....."),
                                          QStringLiteral("请不要输入相同的职务名称!....."),
                                          QString(),
                                          QString()};
    return kit::saveCodesAndNames(dw_1, table, texts);
}

} // namespace admin
