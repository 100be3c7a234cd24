#include "reports/member_pickers.h"

namespace reports {

MemberPicker::MemberPicker(const QString& className)
    : PickerWindow(className, QStringLiteral("选择会员"), QStringLiteral("d_member_list_check"))
{
    returnColumn = QStringLiteral("会员卡号");
    centred = true;
}

} // namespace reports
